// wr_variants VARIANTS.json OUT_DIR: writes OUT_DIR/<name>.svg for every variant of the description,
// made from the template beside it. Variants whose text has not changed are left untouched, so only
// the pictures that changed are drawn again.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/common/output_file.h"
#include "tools/variants/variants.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 3) {
        std::fprintf(stderr, "usage: wr_variants VARIANTS.json OUT_DIR\n");
        return 2;
    }
    fs::path descriptionFile = argv[1], outDir = argv[2];
    std::string error;
    try {
        auto text = tools::ReadSourceFile(descriptionFile, &error);
        if (!text) throw std::runtime_error(error);
        tools::VariantsDescription d = tools::ParseVariants(*text, descriptionFile.string());
        fs::path templateFile = descriptionFile.parent_path() / d.templateName;
        auto templ = tools::ReadSourceFile(templateFile, &error);
        if (!templ) throw std::runtime_error(descriptionFile.string() + ": $.template: " + error);
        for (const auto& v : tools::ExpandVariants(d, *templ, templateFile.string()))
            if (!tools::WriteFileIfChanged(outDir / (v.name + ".svg"), v.svg, &error)) throw std::runtime_error(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
