# The version of plonte: project() takes it from here in the main build and
# in the fuzz build, and the build writes it into main/cli/version.hpp.
set(PLONTE_VERSION 0.2.1)
