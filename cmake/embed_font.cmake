# embed_font.cmake: writes a C++ source that compiles a font file into the game, so text draws without any file
# at run time. Run as: cmake -DINPUT=font.ttf -DOUTPUT=out.cpp -DFUNCTION=Name -P embed_font.cmake
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
get_filename_component(name ${INPUT} NAME)
file(WRITE ${OUTPUT}.tmp
"// Generated at build time by cmake/embed_font.cmake from ${name}; do not edit.
#include \"platform/embedded_fonts.h\"

namespace
{
const unsigned char kData[] = {
${bytes}};
} // namespace

std::span<const unsigned char> platform_detail::${FUNCTION}()
{
    return kData;
}
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
