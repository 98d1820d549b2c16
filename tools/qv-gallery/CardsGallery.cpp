#include "GallerySections.h"

namespace qv::gallery {

std::vector<GallerySection> cardSections()
{
    return {};
}

} // namespace qv::gallery
