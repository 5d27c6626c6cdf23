#pragma once

// The program's only top-level window: a borderless dialog (template 102) whose face is composed
// from the skin's header and body pictures, with the minimise, close and rescan buttons, five
// column headers and a title, a scroll bar and 32 device rows of which at most ten are visible.
//
// Scanning. The first pass ends before the window is shown: OnInitDialog waits for it, so the
// user sees the window only with its result in place. It runs on a thread, started before the
// window is created so that its reply wait covers the window's set-up instead of following it:
// either on the scan worker (StartFirstPass), or already before the toolkit started, by the
// application, which hands it over (TakeOverFirstPass). Later passes run on the worker,
// every 60 seconds (timer 3) and on the rescan button; the worker hands their result over with a
// synchronous UM_SCAN_DONE and waits while the window reads the display copy, so the tables need
// no lock. Passes never overlap: a request that comes while one runs (timer 3, UM_START_SCAN) is
// skipped, not queued, and the rescan button stays disabled from the click until the result is in.
//
// Closing while a pass runs: the worker is cancelled and waited for while the window serves the
// sends it may be blocked in; only then is the adapter table released, so the worker never reads
// a released table and never waits for a window that is gone.

#include "discovery/ScanContext.h"
#include "discovery/ScanWorker.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gui/CDialog.h"
#include "platform/gui/CScrollBar.h"
#include "ui/controls/CLumButton.h"
#include "ui/controls/CLumStatic.h"
#include "ui/row_panel/CRemDev.h"
#include "ui/tray/CDuzTray.h"
#include "ui/tray/TrayCommandTarget.h"

#include <array>
#include <atomic>
#include <functional>
#include <string>

class Image;

// The window's face, set once by ComputeWindowGeometry: header picture above body picture.
extern CRect HeaderRect;
extern CRect BodyRect;
extern CRect WindowRect;

class CMainFrame : public CDialog, public TrayCommandTarget {
public:
    // scan: the tables the window shows and the network it scans (the application's).
    // onMarked: called once the window carries the single-instance marker; the application opens
    // its channel for a second start then.
    CMainFrame(const ScanContext& scan, std::function<void()> onMarked = {});
    ~CMainFrame() override;

    // Starts the first pass (which takes the adapter inventory) on the worker's thread, once; later
    // calls do nothing. Called before the window is created, it lets the replies come in while
    // the window is built; OnInitDialog calls it anyway and waits for the pass where it would
    // otherwise run it, so the result and what the user sees stay the same.
    void StartFirstPass();
    // Takes over a first pass that already runs on the window's tables, started elsewhere:
    // OnInitDialog waits for it with finish, which returns once it has ended with the number of
    // probes it sent, instead of starting one. Call before the window is created; StartFirstPass
    // does nothing afterwards.
    void TakeOverFirstPass(std::function<PassCounts()> finish);
    // Shows the window centred in the screen's available area (never at a negative position),
    // at the top and restored. Also the tray's Display command.
    void CenterAndShow() override;
    // The tray's view of the window.
    CWnd& TrayWindow() override { return *this; }
    // The tray's Exit: no pass may still read the table when it goes.
    void ReleaseAdapterTable() override;

    // The device list (also called directly: nobody sends UM_SHOW_ROWS).
    LRESULT ShowRows(int focusIndex);
    LRESULT StartScan();
    LRESULT ApplyScanResult();

    // Read-only views for tests.
    int FirstVisibleIndex() const { return m_firstVisible; }
    int FocusIndex() const { return m_focusIndex; }
    int RowCount() const { return m_rowCount; }
    bool IsScanning() const { return m_scanWorker.IsRunning(); }
    bool IsBackgroundReady() const { return m_backgroundReady; }
    CRemDev& Row(int index) { return m_rows[static_cast<std::size_t>(index)]; }
    const CRemDev& Row(int index) const { return m_rows[static_cast<std::size_t>(index)]; }
    CLumButton& RescanButton() { return m_rescan; }
    CLumButton& MinimiseButton() { return m_minimise; }
    CLumButton& CloseButton() { return m_close; }
    CScrollBar& ScrollBar() { return m_scrollBar; }
    CLumStatic& HeaderLabel(int index) { return m_headerLabels[static_cast<std::size_t>(index)]; }
    CLumStatic& TitleLabel() { return m_title; }
    // The line that says why the list is empty; hidden while devices are listed.
    CLumStatic& EmptyListLabel() { return m_emptyList; }
    // Waits until no pass runs, serving the worker's hand-over meanwhile.
    void WaitForScan();

    static constexpr UINT_PTR kRescanTimer = 3;
    static constexpr UINT kRescanPeriodMs = 60000;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* pScrollBar) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    HCURSOR OnQueryDragIcon() override;

private:
    void ComputeWindowGeometry();
    void ApplySkinLayout();
    void LayoutButtons();
    void LayoutLabels();
    void SetScrollRange(int count, int position);
    // Keyboard use of the window: Tab through the buttons and rows; in the list the list keys
    // move between devices, elsewhere they are scroll steps.
    int FocusedStop() const;
    void MoveFocusToStop(int stop);
    void ScrollByKey(UINT virtualKey);
    bool MoveInListByKey(UINT virtualKey);
    void FocusDevice(int row);
    bool PressFocused();
    // The row whose panel or connect button has the focus, -1 for none.
    int FocusedRow() const;
    bool IsEntryFocused() const;
    // ShowRows, giving the focused row's panel itself the focus (entry) or its connect button.
    void PlaceRows(int focusIndex, bool entry);
    // After a scan: the row that lists the device with this MAC text, -1 for none.
    int RowOfDevice(const std::u16string& mac) const;
    void AnnounceScanResult();
    void CreateEmptyListLabel();
    void UpdateEmptyListLabel();
    // Cancels a running pass and waits for it, serving its hand-over meanwhile. Final: no pass
    // starts afterwards.
    void StopScanning();
    // Where the first pass ends: the one taken over, else the worker's, started now if it was not.
    void WaitForFirstPass();

    // Probes sent by the latest pass (none means it scanned no adapter) and whether our port was
    // in use. Written on the pass's thread, read once its result is handed over.
    PassTally m_passTally;
    ScanContext m_scan;
    std::function<void()> m_onMarked;

    HICON m_icon = nullptr;
    bool m_backgroundReady = false;
    Image* m_headerImage = nullptr;
    Image* m_bodyImage = nullptr;
    CDC m_background;
    CBitmap m_backgroundBitmap;
    CDuzTray m_tray;
    CLumButton m_minimise;
    CLumButton m_close;
    TrayMenuTexts m_trayTexts; // the open and exit texts of the last opening
    CLumButton m_rescan;
    std::array<CLumStatic, 5> m_headerLabels;
    std::array<RECT, 6> m_labelRects{};
    int m_firstVisible = 0;
    int m_focusIndex = 0;
    int m_rowCount = 0;
    int m_rowHeight = 0;
    int m_rowWidth = 0;
    int m_rowLeft = 0;
    int m_rowsTop = 0;
    std::array<CRemDev, 32> m_rows;
    CScrollBar m_scrollBar;
    CLumStatic m_title;
    CLumStatic m_emptyList;

    bool m_firstPassStarted = false;
    std::function<PassCounts()> m_takenOverPass;
    // While true, the pass's end is not handed over by message: OnInitDialog waits for it. Set
    // before the worker's thread starts and cleared after it has been joined, so both threads
    // agree on it without a lock.
    bool m_awaitingFirstPass = false;

    // Declared last: destroyed first, so no worker outlives the window's members.
    ScanWorker m_scanWorker;
    bool m_closing = false;
};
