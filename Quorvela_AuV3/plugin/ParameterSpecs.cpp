/*
 * Declares the plug-in's host parameters and turns such declarations into platform nodes. The
 * fixed table becomes a specification tree with one group, and buildParameterNodes walks a list of
 * specifications recursively to make the matching parameter and group objects.
 */
#include "plugin/ParameterSpecs.h"

namespace qv {

const ParameterTreeSpec& quorvelaParameterTreeSpec()
{
    // A function-local static is initialised once even when several threads call at the same time;
    // later calls return the same object.
    static const ParameterTreeSpec spec = []
    {
        auto group = std::make_shared<ParameterGroupSpec>();
        group->identifier = std::string (hostParameterGroupIdentifier);
        group->name = std::string (hostParameterGroupName);
        for (const auto& entry : hostParameterTable)
        {
            // Only identifier, name and address vary; range, unit, flags and default come from the
            // member initialisers of ParameterSpec.
            ParameterSpec parameter;
            parameter.identifier = std::string (entry.identifier);
            parameter.name = std::string (entry.name);
            parameter.address = entry.address;
            group->children.emplace_back (std::move (parameter));
        }
        return ParameterTreeSpec { { NodeSpec (std::shared_ptr<const ParameterGroupSpec> (std::move (group))) } };
    }();
    return spec;
}

std::vector<std::unique_ptr<AUParameterNode>> buildParameterNodes (const std::vector<NodeSpec>& specs)
{
    std::vector<std::unique_ptr<AUParameterNode>> nodes;
    nodes.reserve (specs.size());

    for (const auto& spec : specs)
    {
        if (const auto* parameterSpec = std::get_if<ParameterSpec> (&spec))
        {
            auto parameter = std::make_unique<AUParameter> (
                parameterSpec->identifier, parameterSpec->name,
                AUParameterAttributes { parameterSpec->address, parameterSpec->minValue, parameterSpec->maxValue,
                                        parameterSpec->units, parameterSpec->unitName, parameterSpec->flags,
                                        parameterSpec->valueStrings, parameterSpec->dependentParameters });
            // The attributes carry no default, so it is set as the current value here.
            parameter->setValue (parameterSpec->defaultValue);
            nodes.push_back (std::move (parameter));
        }
        else
        {
            const auto& groupSpec = *std::get<std::shared_ptr<const ParameterGroupSpec>> (spec);
            // Children are built before their group, which is handed the finished vector.
            nodes.push_back (std::make_unique<AUParameterGroup> (groupSpec.identifier, groupSpec.name,
                                                                 buildParameterNodes (groupSpec.children)));
        }
    }
    return nodes;
}

} // namespace qv
