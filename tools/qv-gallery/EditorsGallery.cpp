#include "GallerySections.h"

namespace qv::gallery {

std::vector<GallerySection> editorSections()
{
    return {};
}

} // namespace qv::gallery
