#include "project/Track.h"

namespace qv {

Track::Track()
    : faderValue (std::make_shared<FloatValue> (defaultFader)),
      mod1Value (std::make_shared<FloatValue> (defaultMod)),
      mod2Value (std::make_shared<FloatValue> (defaultMod)),
      mod3Value (std::make_shared<FloatValue> (defaultMod))
{
}

} // namespace qv
