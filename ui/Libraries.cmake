# Outside libraries of the window framework, found once for all its folders.
# Fonts: FreeType from Debian.
find_package(Freetype REQUIRED)
list(APPEND TARNW_LIBS Freetype::Freetype)
