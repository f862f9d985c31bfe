# WebAssembly modules, for the toolchain in cmake/wasm32-wasi.cmake.
set(CMAKE_EXECUTABLE_SUFFIX ".wasm")
