// property_bag.h: custom properties of a map element (Property, ClassValue) and the bag that finds them by name,
// with the typed readers that take a value only when its declared type matches.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tiled
{

enum class PropertyType : std::int32_t
{
    Boolean = 0,
    Float = 1,
    Int = 2,
    String = 3,
    Colour = 4,
    File = 5,
    Object = 6,
    Class = 7,
    Undefined = 8,
};

struct ClassValue;

// Alternatives in a fixed order: none, Boolean, Int, Float, String/File, Colour, Object (object id), Class.
using PropertyValue = std::variant<std::monostate, bool, std::int32_t, float, std::string, Color, std::uint32_t,
                                   std::shared_ptr<ClassValue>>;

// `type` and the held alternative always agree; a file property keeps its path exactly as the file wrote it.
struct Property
{
    std::string name;
    std::string propertyType; // custom class type name of a Class property; empty otherwise
    PropertyType type = PropertyType::Undefined;
    PropertyValue value;
};

// The members of a class property; shared between copies of the property that holds it.
struct ClassValue
{
    std::string typeName;
    std::vector<Property> members;
};

// Properties in file order, with a name index once there are many; with duplicate names the last one wins.
class PropertyBag
{
  public:
    // Replaces the list and rebuilds the index.
    void SetProperties(std::vector<Property> list);
    // The last property of that name (case-sensitive), or null.
    const Property* Find(const std::string& name) const;
    const std::vector<Property>& All() const
    {
        return properties;
    }

  private:
    std::vector<Property> properties;
    std::unordered_map<std::string, std::size_t> index; // empty for small bags, which are scanned
};

// Typed readers: a property of another type than asked for is ignored and the fallback returned.
bool ReadBoolProperty(const PropertyBag& bag, const std::string& name, bool fallback);
std::int32_t ReadIntProperty(const PropertyBag& bag, const std::string& name, std::int32_t fallback);
// Accepts a Float property, or an Int property converted to float.
float ReadFloatProperty(const PropertyBag& bag, const std::string& name, float fallback);
// A String or File property's text (a file's path as written), or null.
const std::string* FindStringProperty(const PropertyBag& bag, const std::string& name);

} // namespace tiled
