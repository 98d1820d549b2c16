#include "GallerySections.h"

namespace qv::gallery {

std::vector<GallerySection> buttonSections()
{
    return {};
}

} // namespace qv::gallery
