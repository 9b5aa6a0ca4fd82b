# Stand-in for cmake.mk.
CMAKE_OPTIONS ?=
