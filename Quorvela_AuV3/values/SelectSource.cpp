/*
 * Builds a list of option labels by walking the table that belongs to the source, so an option's
 * index is also the index of its row.
 */
#include "values/SelectSource.h"

#include "values/RenderSize.h"
#include "values/TimeMultiplier.h"

namespace qv {

std::vector<std::string> values (SelectSource source)
{
    std::vector<std::string> labels;
    switch (source)
    {
        case SelectSource::renderSizes:
            for (const auto& row : renderSizePresets)
                labels.emplace_back (row.label);
            break;

        case SelectSource::aspectRatios:
            for (const auto& row : aspectRatioCases)
                labels.emplace_back (row.label);
            break;

        case SelectSource::timeMultipliers:
            for (const auto multiplier : timeMultiplierPickerCases)
                labels.emplace_back (labelText (multiplier));
            break;
    }
    // Still empty when the source matches none of the cases.
    return labels;
}

} // namespace qv
