// Menus: a template becomes a tree of menu windows (one per menu and submenu); a popup shows
// that tree as QMenus. A pick posts WM_COMMAND to the owner; a dismissed menu is destroyed.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <map>
#include <set>

#include "pmcnr.h"
#include "testseam.h"

namespace pm {
namespace {

// Keeps menus as window records that outlive no more than one showing. WinLoadMenu builds the
// records through CreateMenuWindow, MenuProc reads and edits their items, and WinPopupMenu has
// BuildMenu make the Qt menus from them, leaving pointers to the Qt objects in the records. A
// triggered action comes back through PickMenuItem, which posts the command and calls DismissMenu.
// Hiding the top menu queues its destruction, and the WM_DESTROY that follows takes the handle out
// of the two variables here.
HWND lastPopup = NULLHANDLE;
// Holds submenus as well as top menus, from their registration until their WM_DESTROY.
std::set<HWND> liveMenus;
// The top menu has depth 0, so a tree has at most nine levels, 0 to 8.
const int kMaxMenuDepth = 8;

bool IsMenu(const Window *w) { return w && w->cls == WC_CLASSID(WC_MENU); }

// The item `id` in `hwnd`, or with `deep` in any of its submenus; *where gets the menu that
// holds it and *pos its position there.
MenuItemData *FindItem(HWND hwnd, USHORT id, bool deep, HWND *where = nullptr, int *pos = nullptr,
                       int depth = 0) {
  MenuState *ms = MenuOf(hwnd);
  if (!ms || depth > kMaxMenuDepth) return nullptr;
  // The menu's own items are tried before its submenus, so where an id occurs in both, the outer
  // item wins. The pointer returned points into the items vector and does not survive a change of
  // that vector's size.
  for (size_t i = 0; i < ms->items.size(); ++i)
    if (ms->items[i].id == id) {
      if (where) *where = hwnd;
      if (pos) *pos = (int)i;
      return &ms->items[i];
    }
  if (!deep) return nullptr;
  for (MenuItemData &item : ms->items)
    if (item.submenu)
      if (MenuItemData *found = FindItem(item.submenu, id, true, where, pos, depth + 1)) return found;
  return nullptr;
}

// Climbs while the parent is itself a menu and stops below the frame or desktop. A handle that is
// not in the table comes back unchanged, so callers still have to check the result.
HWND TopMenu(HWND hwnd) {
  HWND top = hwnd;
  for (int i = 0; i <= kMaxMenuDepth; ++i) {
    Window *w = FromHandle(top);
    Window *p = w ? FromHandle(w->parent) : nullptr;
    if (!IsMenu(p)) break;
    top = p->hwnd;
  }
  return top;
}

void ShowAttributes(MenuItemData &item) {
  // There is no action before the menu is built or after its QMenu is gone; the attributes then
  // wait in the item until BuildMenu applies them.
  QAction *a = item.action;
  if (!a) return;
  bool checked = (item.attr & MIA_CHECKED) != 0;
  // Only a checked item is made checkable, so unchecked items draw no empty box.
  if (checked) a->setCheckable(true);
  // An action stays checkable once made so, and clearing MIA_CHECKED later has to uncheck it here.
  if (a->isCheckable()) a->setChecked(checked);
  a->setEnabled(!(item.attr & MIA_DISABLED));
}

// Destruction waits for the event loop because Qt hides a menu before it triggers the picked
// action: destroying at once would leave PickMenuItem no item to find.
void ScheduleDestroy(HWND hwnd) {
  QTimer::singleShot(0, QCoreApplication::instance(), [hwnd] {
    // One pick can queue this twice, from aboutToHide and from DismissMenu. The second run finds
    // the handle stale and does nothing.
    if (IsMenu(FromHandle(hwnd))) WinDestroyWindow(hwnd);
  });
}

// A menu as Qt shows it. Items whose submenu has MS_CONDITIONALCASCADE carry no Qt submenu
// while closed, so hovering opens nothing: the item itself picks the submenu's default, and
// its cascade button at the right (a click there, or the Right key) opens the submenu.
class PopupMenu : public QMenu {
public:
  PopupMenu(HWND hwnd, QWidget *parent) : QMenu(parent), hwnd(hwnd) {}
  HWND hwnd;
  // Maps the action of a conditional cascade item to its submenu, which Qt does not know of while
  // it is closed.
  std::map<QAction *, QPointer<QMenu>> cascades;

  bool IsCascade(const QAction *a) const { return a && cascades.count(const_cast<QAction *>(a)); }

  // A square at the item's right end, at least 18 pixels wide. QRect::right() is the last pixel
  // inside, hence the + 1: an item 200 wide and 24 high starting at x 0 has its button at x 176 to
  // 199.
  QRect CascadeButton(QAction *a) const {
    QRect r = actionGeometry(a);
    int w = std::max(18, r.height());
    return QRect(r.right() - w + 1, r.top(), w, r.height());
  }

  void OpenCascade(QAction *a, bool fromKeyboard) {
    // Callers check IsCascade first, since operator[] would add an empty entry for an unknown
    // action, and that would turn it into a cascade item.
    QMenu *sub = cascades[a];
    if (!sub || !a->isEnabled()) return;
    // While the submenu is still attached from an earlier opening, its detaching is already
    // connected and must not be connected again.
    if (a->menu() != sub) {
      a->setMenu(sub);
      // Detached again once it closes, so hovering the item later opens nothing.
      QObject::connect(sub, &QMenu::aboutToHide, a, [a] {
        QTimer::singleShot(0, a, [a] { a->setMenu((QMenu *)nullptr); });
      }, Qt::SingleShotConnection);
    }
    setActiveAction(a); // with a submenu attached, this opens it at once
    if (!sub->isVisible()) sub->popup(mapToGlobal(actionGeometry(a).topRight()));
    if (fromKeyboard) {
      // From the keyboard the selection moves into the submenu, to its default or else to its
      // first enabled item that is no separator.
      QAction *first = sub->defaultAction();
      for (QAction *x : sub->actions())
        if (!first && !x->isSeparator() && x->isEnabled()) first = x;
      if (first) sub->setActiveAction(first);
    }
  }

  // The trigger reaches PickMenuItem through the connection made in BuildMenu. If the pick is
  // refused there, for instance because the default is disabled, this menu stays open.
  void PickCascade(QAction *a) {
    if (QMenu *sub = a->menu()) sub->hide();
    a->trigger();
  }

protected:
  void initStyleOption(QStyleOptionMenuItem *opt, const QAction *a) const override {
    QMenu::initStyleOption(opt, a);
    // With no submenu attached, Qt would style this as an ordinary item without an arrow.
    if (IsCascade(a)) opt->menuItemType = QStyleOptionMenuItem::SubMenu;
  }

  void paintEvent(QPaintEvent *e) override {
    QMenu::paintEvent(e);
    // The cascade button is set apart from the item by a short rule.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    for (auto &c : cascades) {
      QRect b = CascadeButton(c.first);
      p.drawLine(b.left(), b.top() + 3, b.left(), b.bottom() - 3);
    }
  }

  void mousePressEvent(QMouseEvent *e) override {
    QAction *a = actionAt(e->position().toPoint());
    if (IsCascade(a)) {
      // Selects without opening; the release decides between pick and cascade.
      e->accept();
      return;
    }
    QMenu::mousePressEvent(e);
  }

  void mouseReleaseEvent(QMouseEvent *e) override {
    QAction *a = actionAt(e->position().toPoint());
    if (IsCascade(a)) {
      e->accept();
      // In an item 200 wide and 24 high, a release at x 180 opens the submenu and one at x 100
      // picks the default.
      if (CascadeButton(a).contains(e->position().toPoint()))
        OpenCascade(a, false);
      else
        PickCascade(a);
      return;
    }
    QMenu::mouseReleaseEvent(e);
  }

  void keyPressEvent(QKeyEvent *e) override {
    QAction *a = activeAction();
    if (IsCascade(a)) {
      switch (e->key()) {
      case Qt::Key_Right:
        OpenCascade(a, true);
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space:
        PickCascade(a);
        return;
      default:
        break;
      }
    }
    QMenu::keyPressEvent(e);
  }
};

// Builds the Qt menus from the records, recursing into submenus. Each submenu's QMenu is a child
// of the one above, so deleting the top one deletes them all.
PopupMenu *BuildMenu(HWND hwnd, QWidget *parent, int depth) {
  Window *w = FromHandle(hwnd);
  MenuState *ms = MenuOf(hwnd);
  if (!w || !ms || depth > kMaxMenuDepth) return nullptr;
  auto *menu = new PopupMenu(hwnd, parent);
  menu->setFont(FontFromNameSize(EffectiveFont(hwnd)));
  menu->setProperty("pm_hwnd", (uint)hwnd);
  // The handle is captured, not the MenuState, because the record may be destroyed before its
  // QMenu; MenuOf then answers null. Without the reset, later messages would reach deleted actions
  // through the items.
  QObject::connect(menu, &QObject::destroyed, [hwnd] {
    // The QMenu can go with its parent widget; the menu window then shows nothing.
    if (MenuState *s = MenuOf(hwnd)) {
      for (MenuItemData &item : s->items) item.action = nullptr;
    }
  });
  for (MenuItemData &item : ms->items) {
    QAction *a = nullptr;
    QString text = MnemonicToQt(item.text);
    if (item.style & MIS_SEPARATOR) {
      a = menu->addSeparator();
    } else if ((item.style & MIS_SUBMENU) && item.submenu) {
      PopupMenu *sub = BuildMenu(item.submenu, menu, depth + 1);
      Window *sw = FromHandle(item.submenu);
      // A conditional cascade gets a plain action and an entry in cascades, and any other submenu
      // is attached to Qt directly. An item whose submenu could not be built still shows its text
      // but picks nothing.
      if (sub && sw && (sw->style & MS_CONDITIONALCASCADE)) {
        a = menu->addAction(text);
        menu->cascades[a] = sub;
      } else if (sub) {
        sub->setTitle(text);
        a = menu->addMenu(sub);
      } else {
        a = menu->addAction(text);
      }
    } else {
      a = menu->addAction(text);
    }
    // Separators and items that merely open a submenu send no command, so they are left
    // unconnected.
    if (!(item.style & MIS_SEPARATOR) &&
        (!(item.style & MIS_SUBMENU) || menu->IsCascade(a))) {
      USHORT id = item.id;
      QObject::connect(a, &QAction::triggered, [hwnd, id] { PickMenuItem(hwnd, id); });
    }
    item.action = a;
    ShowAttributes(item);
  }
  // This has to follow the loop, since the default's action exists only once its item has been
  // added.
  if (ms->hasDefault)
    if (MenuItemData *d = FindItem(hwnd, ms->defaultId, false); d && d->action)
      menu->setDefaultAction(d->action);
  // Through this pointer DestroyTree finds the QMenu to hide and delete along with the record.
  w->widget = menu;
  ms->qmenu = menu;
  return menu;
}

// Registers the menu first, then fills in its items, since each submenu needs this handle as its
// parent. Returns NULLHANDLE when the handle table is full; a submenu that fails this way leaves
// its item with no submenu.
HWND CreateMenuWindow(HWND parent, USHORT id, const MENUITEMTEMPLATE *items, USHORT count,
                      const MENUTEMPLATE *top, int depth) {
  auto w = std::make_unique<Window>();
  w->cls = WC_CLASSID(WC_MENU);
  w->id = id;
  w->parent = parent;
  w->owner = parent;
  w->proc = MenuProc;
  // Only the top menu is passed a template, so submenus get no font of their own here.
  if (top)
    for (USHORT i = 0; i < top->cPresParams; ++i)
      if (top->presParams[i].id == PP_FONTNAMESIZE && top->presParams[i].font)
        w->fontNameSize = top->presParams[i].font;
  w->state = std::make_unique<MenuState>();
  HWND hwnd = Register(std::move(w));
  if (!hwnd) return NULLHANDLE;
  liveMenus.insert(hwnd);
  // Listed as a child, the menu is destroyed together with its parent window.
  if (Window *p = FromHandle(parent)) p->children.push_back(hwnd);
  for (USHORT i = 0; i < count; ++i) {
    const MENUITEMTEMPLATE &t = items[i];
    MenuItemData item;
    item.id = t.id;
    item.style = t.afStyle;
    item.attr = t.afAttribute;
    item.text = OwnText(t.text);
    if ((t.afStyle & MIS_SUBMENU) && t.submenu && depth < kMaxMenuDepth)
      item.submenu = CreateMenuWindow(hwnd, t.id, t.submenu, t.cSubmenu, nullptr, depth + 1);
    if (MenuState *ms = MenuOf(hwnd)) ms->items.push_back(std::move(item));
  }
  return hwnd;
}

} // namespace

MenuState *MenuOf(HWND hwnd) {
  Window *w = FromHandle(hwnd);
  if (!IsMenu(w)) return nullptr;
  return dynamic_cast<MenuState *>(w->state.get());
}

int LiveMenuCount() { return (int)liveMenus.size(); }

HWND LastPopupMenu() { return IsValidHandle(lastPopup) ? lastPopup : NULLHANDLE; }

// Takes the handle of any menu in the tree and always dismisses the whole tree.
void DismissMenu(HWND hwndMenu) {
  HWND top = TopMenu(hwndMenu);
  MenuState *ms = MenuOf(top);
  if (!ms) return;
  if (ms->qmenu && ms->qmenu->isVisible())
    ms->qmenu->hide(); // its aboutToHide schedules the destruction
  else
    ScheduleDestroy(top);
}

// Returns false, with nothing posted and the menu left as it is, for an unknown or disabled item,
// a separator, or a submenu item that has no usable default.
bool PickMenuItem(HWND hwndMenu, USHORT id) {
  HWND where = NULLHANDLE;
  MenuItemData *item = FindItem(hwndMenu, id, true, &where);
  if (!item || (item->attr & MIA_DISABLED) || (item->style & MIS_SEPARATOR)) return false;
  USHORT command = id;
  if (item->style & MIS_SUBMENU) {
    Window *sw = FromHandle(item->submenu);
    MenuState *sub = MenuOf(item->submenu);
    // Only a conditional cascade item can be picked itself: it stands for its default.
    if (!sw || !sub || !(sw->style & MS_CONDITIONALCASCADE) || !sub->hasDefault) return false;
    MenuItemData *def = FindItem(item->submenu, sub->defaultId, false);
    if (!def || (def->attr & MIA_DISABLED)) return false;
    // If item 100 is a conditional cascade whose default is 102, the owner receives 102.
    command = def->id;
  }
  // A submenu's owner is its parent menu, so the window that gets the command has to be read from
  // the top menu.
  HWND top = TopMenu(where);
  Window *tw = FromHandle(top);
  if (!tw) return false;
  WinPostMsg(tw->owner, WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_MENU, TRUE));
  DismissMenu(top);
  return true;
}

MRESULT EXPENTRY MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window *w = FromHandle(hwnd);
  MenuState *ms = MenuOf(hwnd);
  if (!w || !ms) return 0;
  switch (msg) {
  case MM_QUERYITEM: {
    auto *out = (PMENUITEM)mp2;
    int pos = 0;
    // The low half of mp1 is the item id, and a nonzero high half extends the search to submenus.
    // The position counts within the menu that holds the item.
    MenuItemData *item = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, nullptr, &pos);
    if (!item || !out) return MRFROMLONG(FALSE);
    out->iPosition = (SHORT)pos;
    out->afStyle = item->style;
    out->afAttribute = item->attr;
    out->id = item->id;
    out->hwndSubMenu = item->submenu;
    out->hItem = 0;
    return MRFROMLONG(TRUE);
  }
  case MM_SETITEMATTR: {
    MenuItemData *item = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
    if (!item) return MRFROMLONG(FALSE);
    USHORT mask = SHORT1FROMMP(mp2), data = SHORT2FROMMP(mp2);
    // Only bits in the mask change: attributes 6 with mask 2 and data 1 become 4, as bit 2 is
    // cleared and the data bit outside the mask is ignored.
    item->attr = (USHORT)((item->attr & ~mask) | (data & mask));
    ShowAttributes(*item);
    return MRFROMLONG(TRUE);
  }
  case MM_QUERYITEMATTR: {
    MenuItemData *item = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
    if (!item) return 0;
    return MRFROMSHORT(item->attr & SHORT1FROMMP(mp2));
  }
  case MM_SETITEMTEXT: {
    // The item of this menu (not of its submenus) takes a new text, "~" marking its mnemonic.
    MenuItemData *item = FindItem(hwnd, SHORT1FROMMP(mp1), false);
    const char *text = (const char *)mp2;
    if (!item || !text) return MRFROMLONG(FALSE);
    item->text = text;
    if (item->action) item->action->setText(MnemonicToQt(item->text));
    return MRFROMLONG(TRUE);
  }
  case MM_QUERYITEMTEXT: {
    // The text of an item of this menu, "~" included, cut to the buffer (its NUL counted);
    // the answer is the number of bytes copied.
    MenuItemData *item = FindItem(hwnd, SHORT1FROMMP(mp1), false);
    USHORT size = SHORT2FROMMP(mp1);
    char *out = (char *)mp2;
    if (!item || !out || size == 0) return 0;
    // Size 0 was turned away above, so size - 1 cannot wrap. For "~Open" and size 4, "~Op" is
    // copied and the answer is 3.
    size_t n = item->text.size() < (size_t)size - 1 ? item->text.size() : (size_t)size - 1;
    memcpy(out, item->text.data(), n);
    out[n] = '\0';
    return MRFROMLONG((LONG)n);
  }
  case MM_SETDEFAULTITEMID: {
    MenuItemData *item = FindItem(hwnd, SHORT1FROMMP(mp1), false);
    if (!item) return MRFROMLONG(FALSE);
    // Works before the menu is shown too: BuildMenu reads these fields, and a menu already built
    // is updated just below.
    ms->hasDefault = true;
    ms->defaultId = item->id;
    if (ms->qmenu && item->action) ms->qmenu->setDefaultAction(item->action);
    return MRFROMLONG(TRUE);
  }
  case WM_DESTROY:
    // DestroyTree sends this while the record still exists. Hiding may queue another destruction
    // through aboutToHide, which later finds the handle stale.
    if (ms->qmenu) ms->qmenu->hide();
    if (lastPopup == hwnd) lastPopup = NULLHANDLE;
    liveMenus.erase(hwnd);
    return 0;
  default:
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

} // namespace pm

using namespace pm;

extern "C" HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu) {
  if (!OnMainThread()) {
    SetLastError(PMERR_CALL_FROM_WRONG_THREAD);
    return NULLHANDLE;
  }
  if (hwndFrame != HWND_DESKTOP && hwndFrame != HWND_OBJECT && !IsValidHandle(hwndFrame)) {
    SetLastError(PMERR_INVALID_HWND);
    return NULLHANDLE;
  }
  PVOID res = nullptr;
  if (DosGetResource(hmod, RT_MENU, idMenu, &res) != NO_ERROR || !res) {
    SetLastError(PMERR_RESOURCE_NOT_FOUND);
    return NULLHANDLE;
  }
  auto *tmpl = (const MENUTEMPLATE *)res;
  HWND hwnd = CreateMenuWindow(hwndFrame, (USHORT)tmpl->id, tmpl->items, tmpl->cItems, tmpl, 0);
  // The template lies inside the resource, so this has to wait until the tree has been built from
  // it.
  DosFreeResource(res);
  if (!hwnd) SetLastError(PMERR_INSUFFICIENT_MEMORY);
  return hwnd;
}

extern "C" BOOL APIENTRY WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x,
                                      LONG y, LONG idItem, ULONG fs) {
  if (!OnMainThread()) {
    SetLastError(PMERR_CALL_FROM_WRONG_THREAD);
    return FALSE;
  }
  Window *m = FromHandle(hwndMenu);
  MenuState *ms = MenuOf(hwndMenu);
  if (!m || !ms || (hwndParent != HWND_DESKTOP && !IsValidHandle(hwndParent)) ||
      (hwndOwner != HWND_DESKTOP && hwndOwner != NULLHANDLE && !IsValidHandle(hwndOwner))) {
    SetLastError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (ms->qmenu && ms->qmenu->isVisible()) return FALSE;
  // The owner and lastPopup are set before the hook runs, so PickMenuItem and LastPopupMenu also
  // work for a popup that the hook takes over.
  m->owner = hwndOwner;
  lastPopup = hwndMenu;
  if (HookedPopup(hwndMenu, hwndOwner, x, y, idItem, fs)) return TRUE;
  POINTL pt = {x, y};
  if (!WinMapWindowPoints(hwndParent, HWND_DESKTOP, &pt, 1)) return FALSE;
  // Presentation Manager counts y upwards from the bottom of the screen and Qt downwards from the
  // top.
  QPoint global(pt.x, FlipY(ScreenHeight(), pt.y));
  QWidget *parentWidget = hwndParent == HWND_DESKTOP ? nullptr : ContainerWidget(hwndParent);
  PopupMenu *menu = BuildMenu(hwndMenu, parentWidget, 0);
  if (!menu) return FALSE;
  // Connected for the top menu alone; closing a submenu must not destroy the tree.
  QObject::connect(menu, &QMenu::aboutToHide, [hwndMenu] { ScheduleDestroy(hwndMenu); });
  QAction *item = nullptr;
  // An id that is not in this menu leaves item null, and the menu then opens at the point with
  // nothing selected.
  if (fs & (PU_SELECTITEM | PU_POSITIONONITEM))
    if (MenuItemData *d = FindItem(hwndMenu, (USHORT)idItem, false)) item = d->action;
  if ((fs & PU_POSITIONONITEM) && item)
    menu->popup(global, item);
  else
    menu->popup(global);
  // popup() only places the menu; the selection is made here.
  if ((fs & PU_SELECTITEM) && item) menu->setActiveAction(item);
  return TRUE;
}
