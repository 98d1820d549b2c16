#pragma once

#include "ui/controls/QuorvelaCardView.h"

#include <optional>
#include <string>

namespace qv {

// The card that opens a strip: rounded on its leading side, with an inactive top bar holding
// the title when there is one, folded with the fold text when there is one. Message thread.
class QuorvelaCardStarterView : public QuorvelaCardView
{
public:
    QuorvelaCardStarterView (std::optional<std::string> text, std::optional<std::string> foldText);
};

} // namespace qv
