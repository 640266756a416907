#pragma once

#include "platform/DialogTemplate.h"

extern const platform::DialogTemplate kMainDialogTemplate;
