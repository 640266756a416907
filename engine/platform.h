// The one header through which the engine reaches the layer.
#pragma once

#include "platform/afx.h"
#include "platform/crt.h"
#include "platform/win32.h"
