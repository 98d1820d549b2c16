#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv::gallery {

// One titled section of the gallery. make() builds a component that owns the models its
// controls show and is laid out at any width (a GalleryFlow, as a rule).
struct GallerySection
{
    std::string title;
    std::function<std::unique_ptr<juce::Component>()> make;
};

// The sections of each group of controls, in the order the gallery shows them.
std::vector<GallerySection> iconSections();
std::vector<GallerySection> sliderSections();
std::vector<GallerySection> buttonSections();
std::vector<GallerySection> cardSections();
std::vector<GallerySection> editorSections();

} // namespace qv::gallery
