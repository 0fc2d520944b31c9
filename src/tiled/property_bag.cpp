// property_bag.cpp: the name index of PropertyBag and the typed property readers.
// The readers check the declared type and the held value both, so a hand-built mismatched property never throws.
#include "tiled/property_bag.h"

#include <utility>

namespace tiled
{

namespace
{

// Up to this many properties a scan from the back beats a hash index, and every map object would otherwise build one.
constexpr std::size_t kIndexedFrom = 16;

} // namespace

void PropertyBag::SetProperties(std::vector<Property> list)
{
    properties = std::move(list);
    index.clear();
    if (properties.size() < kIndexedFrom) return;
    index.reserve(properties.size());
    for (std::size_t i = 0; i < properties.size(); ++i) index.insert_or_assign(properties[i].name, i);
}

const Property* PropertyBag::Find(const std::string& name) const
{
    if (properties.size() < kIndexedFrom)
    {
        for (auto property = properties.rbegin(); property != properties.rend(); ++property)
            if (property->name == name) return &*property;
        return nullptr;
    }
    const auto found = index.find(name);
    if (found == index.end()) return nullptr;
    return &properties[found->second];
}

bool ReadBoolProperty(const PropertyBag& bag, const std::string& name, bool fallback)
{
    const Property* property = bag.Find(name);
    if (!property || property->type != PropertyType::Boolean) return fallback;
    const bool* value = std::get_if<bool>(&property->value);
    return value ? *value : fallback;
}

std::int32_t ReadIntProperty(const PropertyBag& bag, const std::string& name, std::int32_t fallback)
{
    const Property* property = bag.Find(name);
    if (!property || property->type != PropertyType::Int) return fallback;
    const std::int32_t* value = std::get_if<std::int32_t>(&property->value);
    return value ? *value : fallback;
}

float ReadFloatProperty(const PropertyBag& bag, const std::string& name, float fallback)
{
    const Property* property = bag.Find(name);
    if (!property) return fallback;
    const float* asFloat = std::get_if<float>(&property->value);
    if (property->type == PropertyType::Float && asFloat) return *asFloat;
    const std::int32_t* asInt = std::get_if<std::int32_t>(&property->value);
    if (property->type == PropertyType::Int && asInt) return static_cast<float>(*asInt);
    return fallback;
}

const std::string* FindStringProperty(const PropertyBag& bag, const std::string& name)
{
    const Property* property = bag.Find(name);
    if (!property || (property->type != PropertyType::String && property->type != PropertyType::File)) return nullptr;
    return std::get_if<std::string>(&property->value);
}

} // namespace tiled
