// Included first in every source file of the project (see CMakeLists.txt).
// It brings in the standard headers whose declarations the poison below must
// not catch, then bans the unbounded string calls: use the bounded forms
// (snprintf, the string classes of the application shell) instead.
#pragma once

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#else
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#endif

#pragma GCC poison strcpy strcat sprintf vsprintf gets wcscpy wcscat
