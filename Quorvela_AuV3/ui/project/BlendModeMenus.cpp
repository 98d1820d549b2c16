/*
 * Builds a menu's rows from its mode table; ticks are worked out at build time, so a later mode
 * change needs a new list.
 */
#include "ui/project/BlendModeMenus.h"

#include "render/mix/ISFMixer.h"

namespace qv {

std::vector<DropDownMenu::Item> BlendModeMenu::items (const std::shared_ptr<ISFMixer>& mixer) const
{
    std::vector<DropDownMenu::Item> list;
    for (const auto mode : modes)
        list.push_back ({ std::string (nameOf (mode)), [mixer, mode] { mixer->setBlendMode (mode); },
                          mixer->blendMode() == mode });
    return list;
}

} // namespace qv
