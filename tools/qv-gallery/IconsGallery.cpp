#include "GallerySections.h"

namespace qv::gallery {

std::vector<GallerySection> iconSections()
{
    return {};
}

} // namespace qv::gallery
