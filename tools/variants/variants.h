#pragma once
// Picture variants: one SVG template with named colour slots and shape switches, and a description
// (variants.json) that lists the variants to make from it. The formats are in content/README.md
// ("Variants"). Every name is checked, in every branch of the template, so a typo fails the build
// even where no variant uses it: errors throw VariantsError naming the file and the line (template)
// or the JSON path (description).
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

class VariantsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Switch {
    bool isChoice = false;             // false: on or off
    std::vector<std::string> choices;  // the first is the default
    bool defaultOn = false;
};

struct Variant {
    std::string name;                           // the output's file name without ".svg"
    std::map<std::string, std::string> colors;  // every slot, after palette and own colours
    std::map<std::string, std::string> switches;  // every switch: "on"/"off" or the choice
};

struct VariantsDescription {
    std::string file;
    std::string templateName;  // a file beside the description
    std::map<std::string, std::string> colors;
    std::map<std::string, Switch> switches;
    std::vector<Variant> variants;
};

VariantsDescription ParseVariants(std::string_view jsonText, const std::string& file);

struct VariantOutput {
    std::string name;
    std::string svg;
};

// Every variant of the description, made from the template's text.
std::vector<VariantOutput> ExpandVariants(const VariantsDescription& description, std::string_view templateText,
                                          const std::string& templateFile);

// "#RGB", "#RRGGBB" or "none".
bool IsColorValue(std::string_view value);
// A name that can be a file name of its own on every platform: letters, digits, '_' and '-'.
bool IsPlainName(std::string_view name);

}  // namespace tools
