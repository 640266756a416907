#pragma once

#include "platform/DialogTemplate.h"

extern const platform::DialogTemplate kMainDialogTemplate;
extern const platform::DialogTemplate kAboutDialogTemplate;

// The bytes of res/AboutIcon.ico and res/AboutPicture.bmp, each up to its _end.
extern "C" const unsigned char flip_about_icon[], flip_about_icon_end[];
extern "C" const unsigned char flip_about_picture[], flip_about_picture_end[];

// What `flip --help` prints.
extern const char kUsageText[];
