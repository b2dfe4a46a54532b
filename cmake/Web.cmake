# The browser build (scripts/web-build.sh configures it with emcmake): the libraries come from
# VELOMIND_WEB_PREFIX, built there from Debian's sources, and are linked by path as the imported
# targets the desktop gets from pkg-config (emcc would swap a bare -lSDL2_mixer for its own
# port, which downloads).
set(VELOMIND_WEB_PREFIX "" CACHE PATH "Libraries built for wasm by scripts/web-build.sh")
set(VELOMIND_WEB_SITE "${PROJECT_BINARY_DIR}/site" CACHE PATH "The folder the page is written to")
option(VELOMIND_WEB_TEST "Give the page its test hook (the browser test)" OFF)
if(NOT VELOMIND_WEB_PREFIX)
  message(FATAL_ERROR "VELOMIND_WEB_PREFIX is not set: build with scripts/web-build.sh")
endif()

function(_velomind_web_library target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  list(TRANSFORM ARGN PREPEND ${VELOMIND_WEB_PREFIX}/lib/)
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
_velomind_web_library(PkgConfig::VM_SDL2 libSDL2.a)
_velomind_web_library(PkgConfig::SDL2 libSDL2.a)
_velomind_web_library(PkgConfig::VM_SDL2_IMAGE libSDL2_image.a)
_velomind_web_library(PkgConfig::VM_SDL2_MIXER libSDL2_mixer.a)
_velomind_web_library(PkgConfig::VM_SDL2_TTF libSDL2_ttf.a libfreetype.a)
_velomind_web_library(PkgConfig::VM_SQLITE3 libsqlite3.a)

# The game catches what a bad level or a failed allocation throws (emcc leaves catching off
# unless asked).
target_compile_options(velomind_options INTERFACE -fexceptions)
target_link_options(velomind_options INTERFACE -fexceptions)

# SDL's headers as -I, so that they come ahead of emcc's own include/SDL (its port's
# headers), which it adds as a system folder.
target_include_directories(velomind_options BEFORE INTERFACE ${VELOMIND_WEB_PREFIX}/include/SDL2)
target_include_directories(velomind_options SYSTEM INTERFACE ${VELOMIND_WEB_PREFIX}/include)
