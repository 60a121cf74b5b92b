#include "pages/Uframedevlist.h"

#include "app/gui/Uutilitygui.h"
#include "controls/Paintpanel.h"
#include "controls/Sortlistview.h"
#include "protocol/Uformudp.h"
#include "controls/Uimage.h"
#include "pages/Upagekit.h"
#include "app/core/Utiming.h"
#include "controls/Utrifacebtn.h"
#include "app/core/Uutility.h"
#include "app/core/Uwaits.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>

namespace {
constexpr int kDiscoverWait = WAIT_DISCOVER;
constexpr int kSearchLimit = SEARCH_LIMIT;
} // namespace

TFrameDevList::TFrameDevList(QWidget* parent)
    : TFrameBase(parent)
{
    ImgBG = CreatePageBackground(this);
    GBoxDevList = new QGroupBox(this);
    GBoxDevList->setObjectName(QStringLiteral("GBoxDevList"));
    GBoxDevList->setGeometry(24, 16, 553, 257);
    SetStyleSheetWhenShown(GBoxDevList, QStringLiteral("QGroupBox#GBoxDevList { background: white; }"));
    LbDevListInfo = new QLabel(QStringLiteral("Search for device on the network"), GBoxDevList);
    LbDevListInfo->setObjectName(QStringLiteral("LbDevListInfo"));
    LbDevListInfo->setGeometry(32, 24, 489, 13);

    LvDevList = new TSortListView(GBoxDevList);
    LvDevList->setObjectName(QStringLiteral("LvDevList"));
    LvDevList->setGeometry(32, 47, 489, 162);
    LvDevList->setColumnCount(2);
    LvDevList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("MAC Address")});
    LvDevList->setColumnWidth(0, 300);
    LvDevList->setColumnWidth(1, 168);
    LvDevList->setRootIsDecorated(false);
    LvDevList->setItemsExpandable(false);
    // Every row is one line of the same font: the view need not measure each of thousands of rows.
    LvDevList->setUniformRowHeights(true);
    LvDevList->setSelectionBehavior(QAbstractItemView::SelectRows);
    LvDevList->setSelectionMode(QAbstractItemView::SingleSelection);
    LvDevList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Grid lines between the cells. A style sheet that styles the items takes over their whole
    // look, so the chosen row's colours are given too, and readable: white on a deep blue while the
    // window is active, plain text on grey otherwise (the choice stays visible). The row that only
    // has the keyboard focus is not marked as a whole: some styles fill that frame with the
    // highlight colour, which looks like a choice while Configure is still disabled.
    SetStyleSheetWhenShown(LvDevList, QStringLiteral(
        "QTreeView { outline: none; }"
        "QTreeView::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8;"
        " background: palette(base); color: palette(text); }"
        "QTreeView::item:selected:active { background: #316ac5; color: white; }"
        "QTreeView::item:selected:!active { background: #d9d9d9; color: black; }"));
    QFont listFont = LvDevList->font();
    listFont.setPixelSize(13);
    SetFontWhenShown(LvDevList, listFont);

    BtnRefresh = CreatePageButton(GBoxDevList, "BtnRefresh", QStringLiteral("Refresh"), QRect(436, 215, 85, 21));
    BtnRefresh->setAccessibleDescription(QStringLiteral("Searches the network for devices again"));
    PlSearch = new TPaintPanel(GBoxDevList);
    PlSearch->setObjectName(QStringLiteral("PlSearch"));
    PlSearch->setGeometry(184, 109, 185, 26);
    PlSearch->setText(QStringLiteral("Searching..."));
    PlSearch->setFrameShape(QFrame::NoFrame);
    PlSearch->setColor(Qt::white);
    PlSearch->hide();

    const PageButtons buttons = CreatePageButtons(this, [this] { BtnCfgClick(); }, {}, NextButton{"BtnCfg", "Configure"});
    BtnExit = buttons.BtnExit;
    BtnBack = buttons.BtnBack;
    BtnCfg = buttons.BtnNext;

    TimerSearch = new QTimer(this);
    TimerSearch->setObjectName(QStringLiteral("TimerSearch"));
    TimerSearch->setSingleShot(false);
    Timing::setInterval(*TimerSearch, kSearchLimit);

    connect(BtnRefresh, &QAbstractButton::clicked, this, &TFrameDevList::BtnRefreshClick);
    connect(TimerSearch, &QTimer::timeout, this, &TFrameDevList::TimerSearchTimer);
    connect(LvDevList, &QTreeWidget::itemSelectionChanged, this, &TFrameDevList::LvDevListSelectItem);
}

void TFrameDevList::InitPage()
{
    ApplyPageSkin(ImgBG, {BtnRefresh, BtnExit, BtnBack, BtnCfg});
    TimerSearch->stop();
    PlSearch->hide();
    ClearList();
    TFrameBase::InitPage();
}

void TFrameDevList::ReleasePage()
{
    ClearList();
    TFrameBase::ReleasePage();
}

bool TFrameDevList::CanEnterPage(TFrameBase* from, int direction, LPARAM param)
{
    if (direction == DIR_NEXT)
        BtnRefresh->click();
    return TFrameBase::CanEnterPage(from, direction, param);
}

bool TFrameDevList::AppMessage(CAppMessage* message)
{
    // The engine's wait has ended: whatever it was waiting for, the search is over.
    if (message->msg == UM_UDP_TIMEOUT && TimerSearch->isActive()) {
        TimerSearchTimer();
        return true;
    }
    return false;
}

void TFrameDevList::ClearList()
{
    BtnCfg->setEnabled(false);
    LvDevList->setUpdatesEnabled(false);
    const QSignalBlocker block(LvDevList);
    LvDevList->clear();
    m_devices.clear();
    LvDevList->setUpdatesEnabled(true);
}

void TFrameDevList::BtnRefreshClick()
{
    ClearList();
    if (!FormUDP || !FormUDP->SendDiscover(kDiscoverWait, true))
        return;
    BtnRefresh->setEnabled(false);
    PlSearch->show();
    PlSearch->raise();
    Timing::setInterval(*TimerSearch, kSearchLimit);
    TimerSearch->start();
}

void TFrameDevList::TimerSearchTimer()
{
    TimerSearch->stop();
    QList<DEV_INFO> found;
    if (FormUDP)
        FormUDP->GetDevices(found);
    // Tens of thousands of rows are built apart from the view and handed to it in one insertion:
    // one model change instead of one per row and per column.
    QList<QTreeWidgetItem*> rows;
    rows.reserve(found.size());
    m_devices.reserve(m_devices.size() + found.size());
    for (const DEV_INFO& device : std::as_const(found)) {
        auto* row = new QTreeWidgetItem(QStringList{AnsiToText(RecordText(device.DevName)), MacToText(device.DevMAC)});
        row->setData(0, Qt::UserRole, int(m_devices.size()));
        rows.append(row);
        m_devices.append(device);
    }
    LvDevList->setUpdatesEnabled(false);
    LvDevList->addTopLevelItems(rows);
    LvDevList->setUpdatesEnabled(true);
    BtnRefresh->setEnabled(true);
    PlSearch->hide();
    if (GlobalVar.NonWorking)
        BtnCfg->setEnabled(true);
}

void TFrameDevList::LvDevListSelectItem()
{
    if (!GlobalVar.NonWorking)
        BtnCfg->setEnabled(!LvDevList->selectedItems().isEmpty());
}

void TFrameDevList::BtnCfgClick()
{
    const QList<QTreeWidgetItem*> selected = LvDevList->selectedItems();
    if (!selected.isEmpty()) {
        const int index = selected.first()->data(0, Qt::UserRole).toInt();
        if (index >= 0 && index < m_devices.size())
            GlobalVar.CurDevice = m_devices[index];
    } else if (!GlobalVar.NonWorking) {
        return;
    }
    GlobalVar.ResetIPConfig(GlobalVar.CurIPConfig);
    GlobalVar.ResetIPConfig(GlobalVar.NewIPConfig);
    GlobalVar.ResetWlConfig(GlobalVar.CurWlConfig);
    GlobalVar.ResetWlConfig(GlobalVar.NewWlConfig);
    PostWizardCmd(WIZCMD_NEXT);
}
