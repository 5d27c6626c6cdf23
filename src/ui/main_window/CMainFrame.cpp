#include "ui/main_window/CMainFrame.h"

#include "discovery/AdapterTable.h"
#include "discovery/DeviceTable.h"
#include "discovery/ScanPass.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/Image.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Accessibility.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/FocusMark.h"
#include "platform/gui/Icon.h"
#include "platform/gui/KeyState.h"
#include "platform/shell/Resources.h"
#include "resources/ResourceIds.h"
#include "skin/ImageStore.h"
#include "skin/SkinTable.h"
#include "ui/main_window/EmptyList.h"
#include "ui/main_window/FocusOrder.h"
#include "ui/main_window/InstanceMarker.h"
#include "ui/main_window/MainWindowMessages.h"
#include "ui/main_window/RowModel.h"
#include "ui/tray/TrayCommands.h"

#include <algorithm>
#include <string>
#include <vector>

CRect HeaderRect;
CRect BodyRect;
CRect WindowRect;

namespace {

constexpr UINT kScrollInfoMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;

bool PointInRectInclusive(const RECT& rect, POINT point) {
    // The face's bottom and right edge lines belong to it for dragging.
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

int ImageWidth(const Image* image) {
    return image ? static_cast<int>(image->GetWidth()) : 0;
}
int ImageHeight(const Image* image) {
    return image ? static_cast<int>(image->GetHeight()) : 0;
}

} // namespace

CMainFrame::CMainFrame(const ScanContext& scan, std::function<void()> onMarked)
    : CDialog(res::kDialogMainWindow), m_scan(Tallying(scan, m_passTally)),
      m_onMarked(std::move(onMarked)), m_icon(LoadIconResource(res::kIconProgram)),
      m_scanWorker(m_scan, [this] {
          // The first pass's result is taken by OnInitDialog itself, which waits for it.
          if (m_awaitingFirstPass)
              return;
          // On the worker's thread: returns once the window has applied the result.
          ::SendMessage(m_hWnd, UM_SCAN_DONE, 0, 0);
      }) {}

CMainFrame::~CMainFrame() {
    // A quit request may end the modal run without the close button: the worker must not be
    // left waiting in a send to a window that is gone.
    m_closing = true;
    StopScanning();
}

void CMainFrame::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, res::kCtlMinimise, m_minimise);
    DDX_Control(pDX, res::kCtlClose, m_close);
    DDX_Control(pDX, res::kCtlRescan, m_rescan);
    for (std::size_t i = 0; i < m_headerLabels.size(); ++i)
        DDX_Control(pDX, res::kCtlHeaderDescription + static_cast<int>(i), m_headerLabels[i]);
    DDX_Control(pDX, res::kCtlScrollBar, m_scrollBar);
    DDX_Control(pDX, res::kCtlListTitle, m_title);
}

BOOL CMainFrame::OnInitDialog() {
    CDialog::OnInitDialog();

    SetIcon(m_icon, TRUE);
    SetIcon(m_icon, FALSE);
    SetProp(kInstanceMarker, 1);
    if (m_onMarked)
        m_onMarked();

    ComputeWindowGeometry();
    CRgn region;
    region.CreateRoundRectRgn(WindowRect.left, WindowRect.top, WindowRect.right, WindowRect.bottom, 5, 5);
    SetWindowRgn(&region, FALSE);
    MoveWindow(0, 0, WindowRect.Width(), WindowRect.Height(), FALSE);

    ApplySkinLayout();
    SetFocusMarkColor(LoadSkinColor(res::kStrListTitleColor));
    // The picture buttons show no text: screen readers read these names instead.
    SetAccessibleName(m_minimise, LoadSkinText(res::kStrMinimiseName));
    SetAccessibleName(m_close, LoadSkinText(res::kStrCloseName));
    CreateEmptyListLabel();

    const std::u16string title = LoadStringResource(res::kStrTitle);
    m_tray.AddTrayIcon(this, UM_TRAY_NOTIFY, title, m_icon);
    SetWindowText(title);

    std::vector<CWnd*> entries;
    for (CRemDev& row : m_rows) {
        row.Create(this);
        entries.push_back(&row);
    }
    // Screen readers see the rows as one list holding the listed devices, and the scroll bar by
    // its name and position.
    SetAccessibleList(*this, LoadSkinText(res::kStrDeviceListName), entries);
    SetAccessibleName(m_scrollBar, LoadSkinText(res::kStrScrollBarName));

    // The face is composed from these two as soon as the window shows; decoded now, while the
    // first pass waits for replies, they do not hold the window back after it.
    if (m_headerImage && m_bodyImage) {
        m_headerImage->DecodeForDisplay();
        m_bodyImage->DecodeForDisplay();
    }

    // The first pass ends here, before the window is shown: the user sees the window only once it
    // has something to show. Its probes went out earlier, before the window was created.
    WaitForFirstPass();

    CenterAndShow();

    for (int i = 0; i < kRowPanelCount; ++i)
        m_rows[static_cast<std::size_t>(i)].SetDeviceEntry(
            m_scan.Devices.DisplayEntries[static_cast<std::size_t>(i)]);
    SetScrollRange(m_scan.Devices.DisplayCount, 0);
    m_rowCount = m_scan.Devices.DisplayCount;
    SetAccessibleListCount(*this, m_rowCount);
    ShowRows(0);
    UpdateEmptyListLabel();
    // The focus starts where a key is useful: the first device's connect button (ShowRows gave
    // it), else rescan; never minimise or close, where Space would end the user's view at once.
    if (m_rowCount == 0)
        m_rescan.SetFocus();

    SetTimer(kRescanTimer, kRescanPeriodMs);
    return FALSE; // the focus is set
}

void CMainFrame::TakeOverFirstPass(std::function<PassCounts()> finish) {
    m_firstPassStarted = true;
    m_takenOverPass = std::move(finish);
}

void CMainFrame::WaitForFirstPass() {
    if (m_takenOverPass) {
        m_passTally.Set(m_takenOverPass());
        m_takenOverPass = nullptr;
    } else {
        StartFirstPass();
        m_scanWorker.WaitForFinish({});
    }
    m_awaitingFirstPass = false;
}

void CMainFrame::StartFirstPass() {
    if (m_firstPassStarted)
        return;
    m_firstPassStarted = true;
    m_awaitingFirstPass = true;
    // The window's inventory is the one the pass takes at its start: nothing reads the table
    // before the pass has rebuilt it, and each reading asks the system's network service.
    m_passTally.Reset();
    // Without a thread the pass runs here, as it would have without the head start.
    if (!m_scanWorker.Start())
        ScanPass(m_scan).Run();
}

void CMainFrame::CreateEmptyListLabel() {
    // One centred line in the band of the list's middle row (centred on the whole list it would
    // sit on the line between two rows); it lets the pointer through, so the face still drags.
    const int top = m_rowsTop + (kVisibleRowCount / 2 - 1) * m_rowHeight;
    const RECT area{m_rowLeft, top, m_rowLeft + m_rowWidth, top + m_rowHeight};
    if (!m_emptyList.CreateEx(0, kWindowClassStatic, u"", WS_CHILD | SS_CENTER | SS_CENTERIMAGE, area, this,
                              res::kCtlEmptyList))
        return;
    m_emptyList.SetPointSize(LoadSkinInt(res::kStrLabelPointSize));
    m_emptyList.SetCaptionColor(LoadSkinColor(res::kStrHeaderColor));
    m_emptyList.SetFontDescription(MakeSkinFont(res::kFontKeyLabels));
}

void CMainFrame::UpdateEmptyListLabel() {
    if (!m_emptyList.IsWindow())
        return;
    switch (EmptyListState(m_rowCount, m_passTally.Counts())) {
    case EmptyList::NotEmpty:
        m_emptyList.ShowWindow(SW_HIDE);
        return;
    case EmptyList::NothingScanned:
        m_emptyList.SetCaption(LoadSkinText(res::kStrNothingScanned));
        break;
    case EmptyList::PortInUse:
        m_emptyList.SetCaption(LoadSkinText(res::kStrPortInUse));
        break;
    case EmptyList::NothingAnswered:
        m_emptyList.SetCaption(LoadSkinText(res::kStrNothingAnswered));
        break;
    }
    m_emptyList.ShowWindow(SW_SHOWNA);
}

void CMainFrame::ComputeWindowGeometry() {
    m_headerImage = GetSkinImage(res::kImageBanner, res::kTypePng);
    m_bodyImage = GetSkinImage(res::kImageBody, res::kTypePng);
    const int headerWidth = ImageWidth(m_headerImage);
    const int headerHeight = ImageHeight(m_headerImage);
    const int bodyWidth = ImageWidth(m_bodyImage);
    const int bodyHeight = ImageHeight(m_bodyImage);
    HeaderRect = RECT{0, 0, headerWidth, headerHeight};
    BodyRect = RECT{0, headerHeight, bodyWidth, headerHeight + bodyHeight};
    WindowRect = RECT{0, 0, headerWidth, headerHeight + bodyHeight};
}

void CMainFrame::ApplySkinLayout() {
    const Image* row = GetSkinImage(res::kImageRowNormal, res::kTypePng);
    m_rowHeight = ImageHeight(row);
    m_rowWidth = ImageWidth(row);
    m_rowLeft = LoadSkinInt(res::kStrRowLeft);
    m_rowsTop = LoadSkinInt(res::kStrRowsTop);

    LayoutButtons();
    LayoutLabels();

    // The scroll bar falls back on the rescan button's rectangle.
    RECT rescan{};
    m_rescan.GetWindowRect(&rescan);
    ScreenToClient(&rescan);
    rescan.right -= 1;
    rescan.bottom -= 1;
    const CRect bar = LoadSkinRect(res::kStrScrollBarRect, rescan);
    m_scrollBar.MoveWindow(bar.left, bar.top, bar.Width(), bar.Height(), TRUE);
}

void CMainFrame::LayoutButtons() {
    struct ButtonSkin {
        CLumButton& button;
        int first, second, third, fourth; // loading order
        int normal, hover, pressed, disabled;
        UINT rectEntry;
    };
    const ButtonSkin buttons[] = {
        {m_close, 132, 133, 134, 132, res::kImageCloseNormal, res::kImageCloseHover, res::kImageClosePressed,
         res::kImageCloseHover, res::kStrCloseRect},
        {m_minimise, 135, 136, 137, 135, res::kImageMinimiseNormal, res::kImageMinimiseHover,
         res::kImageMinimisePressed, res::kImageMinimiseHover, res::kStrMinimiseRect},
        {m_rescan, 162, 163, 160, 161, res::kImageRescanNormal, res::kImageRescanHover,
         res::kImageRescanPressed, res::kImageRescanDisabled, res::kStrRescanRect},
    };
    // The close button, first, has no predecessor: it falls back on its template position.
    CRect rect;
    m_close.GetWindowRect(&rect);
    ScreenToClient(&rect);
    rect.right -= 1;
    rect.bottom -= 1;
    for (const ButtonSkin& skin : buttons) {
        for (int id : {skin.first, skin.second, skin.third, skin.fourth})
            GetSkinImage(id, res::kTypePng);
        rect = LoadSkinRect(skin.rectEntry, rect);
        skin.button.SetStateImages(
            GetSkinImage(skin.normal, res::kTypePng), GetSkinImage(skin.hover, res::kTypePng),
            GetSkinImage(skin.pressed, res::kTypePng), GetSkinImage(skin.disabled, res::kTypePng));
        skin.button.SetDrawMode(ImageOnly);
        skin.button.SetPointerCursor(res::kCursorHand);
        // One pixel wider and higher than the entry says.
        skin.button.SetWindowPos(nullptr, rect.left, rect.top, rect.Width() + 1, rect.Height() + 1,
                                 SWP_NOZORDER);
    }
}

void CMainFrame::LayoutLabels() {
    CLumStatic* labels[] = {&m_headerLabels[0], &m_headerLabels[1], &m_headerLabels[2],
                            &m_headerLabels[3], &m_headerLabels[4], &m_title};
    constexpr std::size_t kTitle = 5;
    const UINT captions[] = {res::kStrHeaderDescription, res::kStrHeaderModel,   res::kStrHeaderIp,
                             res::kStrHeaderMac,         res::kStrHeaderConnect, res::kStrListTitle};
    const UINT rects[] = {res::kStrHeaderDescriptionRect, res::kStrHeaderModelRect,   res::kStrHeaderIpRect,
                          res::kStrHeaderMacRect,         res::kStrHeaderConnectRect, res::kStrListTitleRect};

    for (std::size_t i = 0; i < 6; ++i)
        labels[i]->SetPointSize(
            LoadSkinInt(i == kTitle ? res::kStrListTitlePointSize : res::kStrLabelPointSize));
    for (std::size_t i = 0; i < 6; ++i)
        labels[i]->SetCaptionColor(
            LoadSkinColor(i == kTitle ? res::kStrListTitleColor : res::kStrHeaderColor));
    for (std::size_t i = 0; i < 6; ++i)
        labels[i]->SetCaption(LoadSkinText(captions[i]));
    // One font description for all six: it replaces the whole description, point sizes included.
    const LOGFONT font = MakeSkinFont(res::kFontKeyLabels);
    for (CLumStatic* label : labels)
        label->SetFontDescription(font);
    for (std::size_t i = 0; i < 6; ++i) {
        labels[i]->GetWindowRect(&m_labelRects[i]);
        ScreenToClient(&m_labelRects[i]);
    }
    for (std::size_t i = 0; i < 6; ++i)
        m_labelRects[i] = LoadSkinRect(rects[i], m_labelRects[i]);
    for (std::size_t i = 0; i < 6; ++i) {
        const CRect r = m_labelRects[i];
        labels[i]->MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
    }
}

void CMainFrame::SetScrollRange(int count, int position) {
    // The maximum is the number of devices, not that number minus one.
    SCROLLINFO info{};
    info.cbSize = 28;
    info.fMask = kScrollInfoMask;
    info.nMin = 0;
    info.nMax = count;
    info.nPage = kVisibleRowCount;
    info.nPos = position;
    m_scrollBar.SetScrollInfo(&info, TRUE);
}

void CMainFrame::OnPaint() {
    CPaintDC dc(this);
    if (!m_headerImage || !m_bodyImage)
        return;
    const int width = WindowRect.Width();
    const int height = WindowRect.Height();
    if (!m_backgroundReady) {
        // The face is composed once; every later paint is one block copy of it.
        m_background.DeleteDC();
        m_backgroundBitmap.DeleteObject();
        m_background.CreateCompatibleDC(&dc);
        m_backgroundBitmap.CreateCompatibleBitmap(&dc, width, height);
        m_background.SelectObject(&m_backgroundBitmap);
        m_background.DrawImage(*m_headerImage, HeaderRect);
        m_background.DrawImage(*m_bodyImage, BodyRect);
        dc.BitBlt(0, 0, width, height, &m_background, 0, 0, SRCCOPY);
        m_close.CopyParentBackground(&m_background);
        m_minimise.CopyParentBackground(&m_background);
        m_rescan.CopyParentBackground(&m_background);
        // The face is kept composed: its two pictures need not stay decoded beside it.
        m_headerImage->ReleasePixels();
        m_bodyImage->ReleasePixels();
        m_backgroundReady = true;
        return;
    }
    dc.BitBlt(0, 0, width, height, &m_background, 0, 0, SRCCOPY);
}

void CMainFrame::OnMouseMove(UINT flags, POINT point) {
    // Exactly the left button: no other button, no Shift or Ctrl. A button sends MK_CONTROL
    // alone after a release outside itself, which must never start a drag.
    if (flags == MK_LBUTTON &&
        (PointInRectInclusive(HeaderRect, point) || PointInRectInclusive(BodyRect, point))) {
        ReleaseCapture();
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
    CDialog::OnMouseMove(flags, point);
}

HCURSOR CMainFrame::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(m_icon);
}

void CMainFrame::CenterAndShow() {
    const int width = WindowRect.Width();
    const int height = WindowRect.Height();
    const int x = std::max((GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2, 0);
    const int y = std::max((GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2, 0);
    SetWindowPos(&CWnd::wndTop, x, y, width, height, SWP_SHOWWINDOW);
    ShowWindow(SW_RESTORE);
}

LRESULT CMainFrame::ShowRows(int focusIndex) {
    PlaceRows(focusIndex, IsEntryFocused());
    return 0;
}

void CMainFrame::PlaceRows(int focusIndex, bool entry) {
    const int focus = ClampFocusIndex(focusIndex, m_rowCount);
    // A keyboard user who stands on one of the window's own buttons stays there: a scroll or a
    // finished scan must not move the focus under a key about to be pressed.
    const CWnd* focused = CWnd::GetFocus();
    const bool focusOnButton = focused == &m_minimise || focused == &m_close || focused == &m_rescan;
    int y = m_rowsTop;
    for (int i = 0; i < kRowPanelCount; ++i) {
        CRemDev& row = m_rows[static_cast<std::size_t>(i)];
        if (!IsRowVisible(i, m_firstVisible, m_rowCount)) {
            row.ShowWindow(SW_HIDE);
            row.EnableWindow(FALSE);
            continue;
        }
        row.ShowWindow(SW_SHOWNORMAL);
        row.EnableWindow(TRUE);
        // Focusing what has the focus already would have it read out again.
        if (i == focus && !focusOnButton) {
            if (entry && CWnd::GetFocus() != &row)
                FocusListEntry(row);
            else if (!entry && CWnd::GetFocus() != &row.ConnectButton())
                row.SetFocus();
        }
        row.ResetLook();
        row.MoveWindow(m_rowLeft, y, m_rowWidth, m_rowHeight, TRUE);
        y += m_rowHeight;
    }
    m_focusIndex = focus;
}

void CMainFrame::OnVScroll(UINT code, UINT pos, CScrollBar* pScrollBar) {
    SCROLLINFO info{};
    info.fMask = kScrollInfoMask;
    m_scrollBar.GetScrollInfo(&info, kScrollInfoMask);
    const ScrollStep step =
        ComputeScrollStep(code, static_cast<int>(pos), m_scrollBar.GetScrollPos(), info.nMax, m_firstVisible);
    if (step.setPosition)
        m_scrollBar.SetScrollPos(step.firstVisible, TRUE);
    m_firstVisible = step.firstVisible;
    ShowRows(m_focusIndex);
    CDialog::OnVScroll(code, pos, pScrollBar);
}

LRESULT CMainFrame::StartScan() {
    if (m_closing || m_scanWorker.IsRunning())
        return 1; // skipped: passes never overlap, and the running one will refresh the rows
    Invalidate(TRUE);
    UpdateWindow();
    // The button under the keyboard focus goes grey: a screen reader user is told why.
    if (CWnd::GetFocus() == &m_rescan)
        Announce(*this, LoadSkinText(res::kStrScanning));
    // Disabled before the worker starts, so the result can never come in ahead of it. When no
    // thread can be made the button stays disabled until a later scan from timer 3 has ended.
    m_rescan.EnableWindow(FALSE);
    m_passTally.Reset();
    m_scanWorker.Start();
    return 1;
}

LRESULT CMainFrame::ApplyScanResult() {
    if (m_closing)
        return 1;
    // The focus stays with the device the user is on, not with the row's place: a rescan may list
    // the devices in another order, and a key pressed after it must act on the same device.
    // A row scrolled out of view holds no focus; the focus index still says where the user was.
    const int focusedRow = FocusedRow();
    CWnd* const focusedBefore = CWnd::GetFocus();
    const int previousRow = focusedRow >= 0 ? focusedRow : focusedBefore ? -1 : m_focusIndex;
    bool entry = IsEntryFocused();
    const std::u16string mac = previousRow >= 0 && previousRow < m_rowCount
                                   ? Row(previousRow).EntryTexts()[kDisplayMacText]
                                   : std::u16string();

    const DeviceTable& devices = m_scan.Devices;
    for (int i = 0; i < kRowPanelCount; ++i)
        m_rows[static_cast<std::size_t>(i)].SetDeviceEntry(
            devices.DisplayEntries[static_cast<std::size_t>(i)]);
    // A scan that found fewer devices brings the first visible row back into range; otherwise the
    // list would show nothing (or a few rows) with the devices hidden above it.
    m_firstVisible = FirstVisibleAfterScan(m_firstVisible, m_rowCount, devices.DisplayCount);
    m_rowCount = devices.DisplayCount;
    int focus = 0;
    if (previousRow >= 0 && m_rowCount > 0) {
        const int listed = RowOfDevice(mac);
        focus = listed >= 0 ? listed : std::clamp(previousRow, 0, m_rowCount - 1);
        // The device the user was about to connect to is gone: they land in the list, on the
        // nearest device, not on a button that would now open another one.
        if (listed < 0 && focusedRow >= 0)
            entry = true;
        // Someone who moves by keys is taken to the device; the list a pointer user sees stays put
        // and the focus goes to the nearest row in view.
        if (focusedRow >= 0 && IsFocusMarkShown())
            m_firstVisible = FirstVisibleShowing(focus, m_firstVisible);
        else if (focusedRow >= 0)
            focus = std::clamp(focus, m_firstVisible,
                               std::min(m_firstVisible + kVisibleRowCount, m_rowCount) - 1);
    }
    SetScrollRange(m_rowCount, m_firstVisible);
    SetAccessibleListCount(*this, m_rowCount);
    PlaceRows(focus, entry);
    UpdateEmptyListLabel();
    m_rescan.EnableWindow(TRUE);
    // The device the user was on is gone with all the others: rescan is where keys are useful.
    // Hiding the focused row left the focus with nothing, or (as Windows does) with this window.
    if (focusedRow >= 0 && m_rowCount == 0 && (CWnd::GetFocus() == nullptr || CWnd::GetFocus() == this))
        m_rescan.SetFocus();
    // The device the user was on is gone and the focus stayed on its row, which now shows another:
    // that one is read out, as if the focus had moved to it.
    const int nowFocused = FocusedRow();
    if (focusedRow >= 0 && nowFocused >= 0 && CWnd::GetFocus() == focusedBefore &&
        Row(nowFocused).EntryTexts()[kDisplayMacText] != mac)
        NotifyFocusReplaced(*focusedBefore);
    AnnounceScanResult();
    return 1;
}

int CMainFrame::RowOfDevice(const std::u16string& mac) const {
    if (mac.empty())
        return -1;
    for (int i = 0; i < m_rowCount; ++i) {
        if (m_scan.Devices.DisplayEntries[static_cast<std::size_t>(i)].Texts[kDisplayMacText] == mac)
            return i;
    }
    return -1;
}

void CMainFrame::AnnounceScanResult() {
    // Said without moving the focus: the count, or why the list is empty.
    if (m_rowCount == 0) {
        Announce(*this, m_emptyList.IsWindow() ? m_emptyList.GetWindowText() : std::u16string());
        return;
    }
    if (m_rowCount == 1) {
        Announce(*this, LoadSkinText(res::kStrOneDeviceFound));
        return;
    }
    std::u16string text = LoadSkinText(res::kStrDevicesFound);
    const std::size_t at = text.find(u"%1");
    const std::string count = std::to_string(m_rowCount);
    if (at != std::u16string::npos)
        text.replace(at, 2, std::u16string(count.begin(), count.end()));
    Announce(*this, text);
}

void CMainFrame::WaitForScan() {
    m_scanWorker.WaitForFinish([] { ServePendingSends(); });
}

void CMainFrame::StopScanning() {
    m_scanWorker.Cancel();
    m_scanWorker.WaitForFinish([] { ServePendingSends(); });
}

void CMainFrame::OnTimer(UINT_PTR id) {
    if (id != kRescanTimer)
        return;
    SendMessage(UM_START_SCAN, 0, 0);
    CDialog::OnTimer(id);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case UM_SHOW_ROWS:
        return ShowRows(static_cast<int>(lParam));
    case UM_TRAY_NOTIFY:
        return HandleTrayNotify(*this, m_tray, m_trayTexts, wParam, lParam);
    case UM_START_SCAN:
        return StartScan();
    case UM_SCAN_DONE:
        return ApplyScanResult();
    case WM_MOUSEWHEEL:
        // The wheel anywhere over the window (the rows hand it up) scrolls the list.
        return m_scrollBar.SendMessage(WM_MOUSEWHEEL, wParam, lParam);
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case res::kCtlMinimise:
        // Hidden, not minimised: the window leaves the taskbar and the tray icon brings it back.
        // A desktop without a notification area would leave no way back, so there it minimises.
        ShowWindow(CanHideToTray(m_tray) ? SW_HIDE : SW_MINIMIZE);
        return TRUE;
    case res::kCtlClose:
        ReleaseAdapterTable();
        OnOK();
        return TRUE;
    case res::kCtlRescan:
        StartScan();
        return TRUE;
    default:
        if (HandleTrayCommand(*this, LOWORD(wParam)))
            return TRUE;
        return CDialog::OnCommand(wParam, lParam);
    }
}

void CMainFrame::ReleaseAdapterTable() {
    m_closing = true;
    StopScanning();
    ::ReleaseAdapterTable(m_scan.Adapters);
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
    // Enter and Escape never end the dialog and F1 never asks for help, whichever control has
    // the focus. Enter presses the focused button (a device's: its connect button), as it does
    // everywhere on the desktop; held down, it presses once.
    const bool repeated = (pMsg->lParam & (LPARAM{1} << 30)) != 0;
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        if (!repeated)
            PressFocused();
        return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_F1 || pMsg->wParam == VK_ESCAPE))
        return TRUE;
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_SPACE && IsEntryFocused()) {
        // Space on a device acts as on its connect button.
        if (!repeated)
            PressFocused();
        return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN) {
        switch (pMsg->wParam) {
        case VK_TAB:
            // From a device, Tab goes on to its connect button.
            if (IsEntryFocused() && GetKeyState(VK_SHIFT) >= 0) {
                Row(FocusedRow()).ConnectButton().SetFocus();
                return TRUE;
            }
            MoveFocusToStop(NextFocusStop(FocusedStop(), m_rowCount, m_rescan.IsWindowEnabled() != FALSE,
                                          GetKeyState(VK_SHIFT) < 0));
            return TRUE;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
            if (!MoveInListByKey(static_cast<UINT>(pMsg->wParam)))
                ScrollByKey(static_cast<UINT>(pMsg->wParam));
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

int CMainFrame::FocusedRow() const {
    const CWnd* focus = CWnd::GetFocus();
    if (!focus)
        return -1;
    for (int i = 0; i < m_rowCount; ++i) {
        const CRemDev& row = Row(i);
        if (focus == &row || focus == &row.ConnectButton())
            return i;
    }
    return -1;
}

bool CMainFrame::IsEntryFocused() const {
    const int row = FocusedRow();
    return row >= 0 && CWnd::GetFocus() == &Row(row);
}

bool CMainFrame::PressFocused() {
    CWnd* focus = CWnd::GetFocus();
    const int row = FocusedRow();
    CWnd* button = nullptr;
    if (row >= 0)
        button = &Row(row).ConnectButton();
    else if (focus == &m_minimise || focus == &m_close || focus == &m_rescan)
        button = focus;
    if (!button || !button->IsWindowEnabled())
        return false;
    // Posted: the click may end the window or open a box, which must not run inside the key.
    ::PostMessage(button->m_hWnd, BM_CLICK, 0, 0);
    return true;
}

bool CMainFrame::MoveInListByKey(UINT virtualKey) {
    // In the list the keys move between devices, as in any list: one up or down, a page of ten,
    // the first or the last; the list scrolls to show the device, which gets the focus itself.
    const int row = FocusedRow();
    if (row < 0)
        return false;
    int target = row;
    switch (virtualKey) {
    case VK_UP:
        target = row - 1;
        break;
    case VK_DOWN:
        target = row + 1;
        break;
    case VK_PRIOR:
        target = row - kVisibleRowCount;
        break;
    case VK_NEXT:
        target = row + kVisibleRowCount;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = m_rowCount - 1;
        break;
    default:
        return false;
    }
    FocusDevice(std::clamp(target, 0, m_rowCount - 1));
    return true;
}

void CMainFrame::FocusDevice(int row) {
    const int first = FirstVisibleShowing(row, m_firstVisible);
    if (first != m_firstVisible) {
        m_firstVisible = first;
        m_scrollBar.SetScrollPos(first, TRUE);
    }
    PlaceRows(row, true);
}

int CMainFrame::FocusedStop() const {
    const CWnd* focus = CWnd::GetFocus();
    if (focus == &m_minimise)
        return kStopMinimise;
    if (focus == &m_close)
        return kStopClose;
    if (focus == &m_rescan)
        return RescanStop(m_rowCount);
    for (int i = 0; i < m_rowCount; ++i) {
        const CRemDev& row = Row(i);
        if (focus == &row || focus == &row.ConnectButton())
            return RowStop(i);
    }
    // Nothing has the focus when the focused row was scrolled out of view: Tab goes on from it.
    return !focus && m_focusIndex >= 0 ? RowStop(m_focusIndex) : -1;
}

void CMainFrame::MoveFocusToStop(int stop) {
    const int row = StopRow(stop, m_rowCount);
    if (row < 0) {
        CLumButton& button = stop == kStopMinimise ? m_minimise : stop == kStopClose ? m_close : m_rescan;
        button.SetFocus();
        return;
    }
    const int first = FirstVisibleShowing(row, m_firstVisible);
    if (first != m_firstVisible) {
        m_firstVisible = first;
        m_scrollBar.SetScrollPos(first, TRUE);
        ShowRows(row);
    }
    m_focusIndex = row;
    Row(row).SetFocus();
}

void CMainFrame::ScrollByKey(UINT virtualKey) {
    // The list keys are the scroll bar's own: it turns them into its steps when it can scroll.
    const int focusedRow = StopRow(FocusedStop(), m_rowCount);
    if (focusedRow >= 0)
        m_focusIndex = focusedRow;
    m_scrollBar.SendMessage(WM_KEYDOWN, virtualKey, 1);
    // A focused row that scrolled out of view hands the focus to the nearest row in view, so the
    // focus never rests on something hidden.
    if (focusedRow < 0 || IsRowVisible(m_focusIndex, m_firstVisible, m_rowCount))
        return;
    const int last = std::min(m_firstVisible + kVisibleRowCount, m_rowCount) - 1;
    if (last < m_firstVisible)
        return;
    const int row = std::clamp(m_focusIndex, m_firstVisible, last);
    ShowRows(row);
    Row(row).SetFocus();
}

void CMainFrame::OnDestroy() {
    CDialog::OnDestroy();
    m_closing = true;
    StopScanning();
    ClearImageStore();
    m_headerImage = nullptr;
    m_bodyImage = nullptr;
    m_tray.RemoveTrayIcon(this);
}
