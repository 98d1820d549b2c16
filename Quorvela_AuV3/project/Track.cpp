#include "project/Track.h"

#include "project/Chain.h"
#include "render/mix/ISFMixer.h"
#include "render/passes/ISFFeedback.h"
#include "render/passes/ISFResize.h"
#include "values/BoolValue.h"

namespace qv {

Track::Track()
    : faderValue (std::make_shared<FloatValue> (defaultFader)),
      mod1Value (std::make_shared<FloatValue> (defaultMod)),
      mod2Value (std::make_shared<FloatValue> (defaultMod)),
      mod3Value (std::make_shared<FloatValue> (defaultMod))
{
}

Track::~Track() = default;

void Track::autoPlayNext() {}

} // namespace qv
