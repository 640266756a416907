#pragma once

#include "engine/platform.h"

// The colours of every dialog of the program.
constexpr COLORREF kDialogBackground = RGB(225, 224, 252);
constexpr COLORREF kDialogText = RGB(0, 0, 0);

class CFlipApp : public CWinApp {
public:
    CFlipApp() = default;
    ~CFlipApp() override = default;
    BOOL InitInstance() override;
};

extern CFlipApp theApp;
