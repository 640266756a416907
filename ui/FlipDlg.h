// The main dialog. Its run-engine members are defined in engine/, its commands in ui/.
#pragma once

#include "engine/RunReporter.h"
#include "engine/RunState.h"
#include "engine/platform.h"

#include <initializer_list>
#include <vector>

// The reports a run's worker sends the dialog (see LogLines and ShowRemaining), and the
// end of its run: the controls unlocked and the dialog idle again in one step, so that
// no click lands in between.
constexpr UINT WM_APP_LOG_LINES = WM_APP + 1;
constexpr UINT WM_APP_SHOW_REMAINING = WM_APP + 2;
constexpr UINT WM_APP_RUN_ENDED = WM_APP + 3;
// The mail program of the contact command could not be started, or failed.
constexpr UINT WM_APP_CONTACT_FAILED = WM_APP + 4;

class CFlipDlg : public CDialog, public RunReporter {
public:
    explicit CFlipDlg(CWnd* parent = nullptr);

    // Per-item operations: each reports its own failures and returns nothing.
    void ShiftFileForward(CString path, int rounds);
    void ShiftFileBackward(CString path, int rounds);
    void RotateFileForward(CString path, int rounds);
    void RotateFileBackward(CString path, int rounds);
    void ShiftFolderForward(CString path, int rounds);
    void ShiftFolderBackward(CString path, int rounds);
    void RotateFolderForward(CString path, int rounds);
    void RotateFolderBackward(CString path, int rounds);

    void RunForward();
    void RunBackward();
    void WriteReport();
    // At start-up: finishes a copy back that an earlier program was killed during.
    void RecoverInterruptedCopy();

    // Reporting operations (see RunReporter). A worker does not wait for its lines to be
    // shown, but whatever it sends the dialog later comes after them.
    void LogLines(std::initializer_list<const char*> lines, BOOL saveAndValidate) override;
    void ShowRemaining(int64_t count) override;
    CString RemainingText() override;
    int ShowBox(const char* text, UINT type) override;
    int IncludeSubfolders() const; // as the UI thread last set it

    CEdit m_remainingEdit;
    CListBox m_messageList;
    CButton m_basicInfoButton;
    CEdit m_roundsEdit;
    int m_includeSubfolders;
    CString m_targetText;
    HICON m_hIcon;
    int64_t m_fileLength;
    CString m_logText;
    CString m_reportLine;
    CString m_reportText;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    LRESULT OnLogLines(WPARAM saveAndValidate, LPARAM lines);
    LRESULT OnShowRemaining(WPARAM, LPARAM count);
    LRESULT OnRunEnded(WPARAM, LPARAM);
    LRESULT OnContactFailed(WPARAM, LPARAM);
    LRESULT OnDropFiles(WPARAM drop, LPARAM);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnSelectFiles();
    void OnSelectFolder();
    void OnQuit();
    void OnModeEnhanced();
    void OnModeDefault();
    void OnForward();
    void OnBackward();
    void OnBasicInfo();
    void OnContact();
    void OnSubfolders();
    void OnAbout();

    DECLARE_MESSAGE_MAP()

public:
    // From a start click until that run's worker has enabled the controls again.
    bool RunActive() const;

private:
    void StartRun(UINT (*threadProc)(LPVOID));
    // A choice of targets, split where the chooser opens, so that the choosers, the
    // command line and drops share one way of setting the targets.
    void BeginFileChoice();
    void EndFileChoice(const std::vector<CString>* chosen);
    void BeginFolderChoice();
    void EndFolderChoice(LPITEMIDLIST chosen);
    bool m_runActive = false; // shared with the run's worker: use atomic_ref
};
