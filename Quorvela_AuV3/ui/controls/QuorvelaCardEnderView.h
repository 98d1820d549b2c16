#pragma once

#include "ui/controls/QuorvelaCardView.h"

namespace qv {

// The card that closes a strip: rounded on its trailing side, never folded, with an empty
// inactive top bar and no content. Message thread.
class QuorvelaCardEnderView : public QuorvelaCardView
{
public:
    QuorvelaCardEnderView();
};

} // namespace qv
