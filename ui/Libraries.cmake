# Outside libraries of the window framework, found once for all its folders.
# Fonts: FreeType from Debian.
find_package(Freetype REQUIRED)
list(APPEND TARNW_LIBS Freetype::Freetype)
# X11 back end of the platform layer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VEL_X11 REQUIRED IMPORTED_TARGET x11 xext xrandr xcursor)
list(APPEND TARNW_LIBS PkgConfig::VEL_X11)
# Printing: CUPS for printers and jobs, cairo for the PDF of a job's pages.
find_package(Cups REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VEL_CAIRO REQUIRED IMPORTED_TARGET cairo)
list(APPEND TARNW_LIBS Cups::Cups PkgConfig::VEL_CAIRO)
