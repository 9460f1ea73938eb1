# The web build's libraries and compiler options, included by the top-level CMakeLists.txt before
# any target. scripts/web passes the prefix of scripts/web-deps as CMAKE_PREFIX_PATH and
# CMAKE_FIND_ROOT_PATH, so find_package finds SDL2, Box2D and SQLite there and nowhere else.

# The engine's wiring errors are C++ exceptions; emscripten leaves exceptions off unless asked.
# The browser's own exception handling (WebAssembly's exception instructions) instead of emscripten's
# emulation in JavaScript, which wraps every call that may throw in a call out to JavaScript: a
# smaller and faster wasm. Box2D, whose frames exceptions cross, is built the same way
# (scripts/web-deps).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# Small code over fast code (the bytes a phone fetches before the first frame), optimized across
# the game and the libraries at the link, whose objects scripts/web-deps also leaves as bitcode.
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")
add_compile_options(-flto)
add_link_options(-flto)
# No run-time type information: the game asks no object its type (no dynamic_cast, no typeid),
# and the names of every type that std::function holds would otherwise fill the wasm's data. The
# types that exceptions carry keep theirs (the compiler emits them for throw and catch).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
# Binaryen's optimizer, which emcc runs on the linked wasm, run again until it gains nothing more.
add_link_options(-sBINARYEN_EXTRA_PASSES=--converge)

# nlohmann-json and toml++ are headers only: Debian's own are used, through a folder that holds
# just those two, so that no other header of the desktop's /usr/include can reach a wasm build.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
foreach(dir nlohmann toml++)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: scripts/install-deps web installs it")
  endif()
  file(MAKE_DIRECTORY ${host_headers})
  file(CREATE_LINK /usr/include/${dir} ${host_headers}/${dir} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${host_headers})
add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED)
target_include_directories(tomlplusplus::tomlplusplus INTERFACE ${host_headers})

# Built static, SDL2_image and SDL2_ttf name their targets with "-static"; the front end links the
# usual names.
find_package(SDL2 REQUIRED)
foreach(lib SDL2_image SDL2_ttf)
  find_package(${lib} REQUIRED)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()
