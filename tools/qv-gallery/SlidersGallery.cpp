#include "GallerySections.h"

namespace qv::gallery {

std::vector<GallerySection> sliderSections()
{
    return {};
}

} // namespace qv::gallery
