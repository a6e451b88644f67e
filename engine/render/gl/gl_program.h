#pragma once
// Shader programs. Sources are written once in the subset that GLSL 3.30 core and GLSL ES 3.00
// share; the version line and default precision are put in front for the context at hand.
#include <string>

#include "engine/render/gl/gl_api.h"

namespace eng {

enum class ShaderDialect { Desktop330, Es300 };

// The lines that start every shader of that dialect.
std::string ShaderPrefix(ShaderDialect dialect);

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false with the compiler's words in `error`.
    bool Build(ShaderDialect dialect, const char* vertexSource, const char* fragmentSource, std::string& error);
    GLuint id() const { return m_id; }
    GLint Uniform(const char* name) const { return gl::GetUniformLocation(m_id, name); }

private:
    GLuint m_id = 0;
};

}  // namespace eng
