#pragma once

#include "platform/CWnd.h"

class CEdit : public CWnd {};

class CButton : public CWnd {
public:
    int GetCheck() const;
    void SetCheck(int check);
};

class CStatic : public CWnd {};

class CListBox : public CWnd {
public:
    int GetCount() const;
    // Entry index as text; an index with no entry gives the empty text.
    void GetText(int index, CString& text) const;
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    void ResetContent();
};
