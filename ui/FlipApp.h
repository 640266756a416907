#pragma once

#include "engine/platform.h"

class CFlipApp : public CWinApp {
public:
    CFlipApp() = default;
    ~CFlipApp() override = default;
    BOOL InitInstance() override;
};

extern CFlipApp theApp;
