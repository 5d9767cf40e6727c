#pragma once

// The desk's tests use the shell's test home; without the other folders
// linked, only the shell's and the common services' numbers are declared.
#include "../shell/ShellFixture.h"
