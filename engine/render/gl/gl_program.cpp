/*
 * Builds a shader program from a vertex and a fragment source, each compiled behind the prefix for
 * its dialect. A failing step releases the shaders and program made so far and leaves the driver's
 * log in the error text.
 */
#include "engine/render/gl/gl_program.h"

#include <algorithm>
#include <vector>

namespace eng {

// GLSL wants the version line before any other code, so the prefix goes in front of the source. ES
// fragment shaders have no default float precision, hence the extra lines.
std::string ShaderPrefix(ShaderDialect dialect) {
    if (dialect == ShaderDialect::Es300) return "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n";
    return "#version 330 core\n";
}

namespace {

GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint s = gl::CreateShader(kind);
    const char* text = source.c_str();
    gl::ShaderSource(s, 1, &text, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        gl::GetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte, so the text is terminated even when the driver reports no log.
        std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
        gl::GetShaderInfoLog(s, length, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram::~GlProgram() {
    if (m_id) gl::DeleteProgram(m_id);
}

bool GlProgram::Build(ShaderDialect dialect, const char* vertexSource, const char* fragmentSource, std::string& error) {
    const std::string prefix = ShaderPrefix(dialect);
    GLuint vs = Compile(GL_VERTEX_SHADER, prefix + vertexSource, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, prefix + fragmentSource, error);
    if (!fs) {
        gl::DeleteShader(vs);
        return false;
    }
    m_id = gl::CreateProgram();
    gl::AttachShader(m_id, vs);
    gl::AttachShader(m_id, fs);
    gl::LinkProgram(m_id);
    // Attached shaders are just marked here; GL frees them once the program is gone.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(m_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        gl::GetProgramiv(m_id, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
        gl::GetProgramInfoLog(m_id, length, nullptr, log.data());
        error = std::string("shader program: ") + log.data();
        gl::DeleteProgram(m_id);
        // Zero keeps the destructor from deleting the program again.
        m_id = 0;
        return false;
    }
    return true;
}

}  // namespace eng
