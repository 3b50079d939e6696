"""The journeys of the desktop suite: each a few steps a user takes, each on its own desktop with a
fresh program folder. A journey gets a started Desktop and raises JourneyFailure (or any error)
when what the user would see, or what lands in the files, is not what the program promises."""

import hashlib
import os
import re
import signal
import sqlite3
import time

import updateserver
from desktop import MAIN_TITLE, JourneyFailure, check, wait_until

MAIN = "^%s$" % re.escape(MAIN_TITLE)
PREFERENCES = "^%s Preferences$" % re.escape(MAIN_TITLE)
JOURNEYS = {}

# A catalogue a user has used before: no welcome, no quick start, nothing compacted behind the
# test's back.
USED_BEFORE = {"CompactDatabaseOnExit": "0", "ListViewType": "3", "MinimizeOnStartUp": "0", "RunOnStartUp": "0"}


def journey(config=None):
    def register(fn):
        fn.config = config
        JOURNEYS[fn.__name__] = fn
        return fn
    return register


def exit_by_menu(d, window):
    """File > Exit, then the program ends by itself with status 0."""
    d.menu(window, "alt+f", "x")
    status = d.wait_exit()
    check(status == 0, "the program ended with status %s" % status)


def seed_items(d, rows):
    """Starts the program once so that it makes its catalogue, ends it, then adds rows with the
    stock sqlite3 tool as another program could: (id, title, publisher, type code)."""
    main = d.start_main()
    exit_by_menu(d, main)
    values = ",".join(
        "('%s','%s','','%s','','','','','',%d,0,'2001-02-03T00:00:00','2010-03-14T00:00:00','','')"
        % (i, t.replace("'", "''"), p.replace("'", "''"), kind) for i, t, p, kind in rows)
    d.run(["sqlite3", d.path("data.mdb"),
           "INSERT INTO Documents (ID,Title,Category,Publisher,ISBNNumber,Source,Genre,Rating,Condition,Type,Sold,"
           "PublishDate,PurchaseDate,Description,FileLocation) VALUES %s;" % values])


def tray_icon(d, gone=False):
    """The program's icon in the notification area: a small window of the program embedded in
    trayer at the bottom of the screen."""
    def probe():
        for w in d.tree():
            if w["name"] == MAIN_TITLE and w["width"] <= 64 and w["height"] <= 64 and w["y"] > 900 and d.viewable(w["id"]):
                return w
        return None
    if gone:
        return wait_until("the icon to leave the notification area", lambda: not probe())
    return wait_until("the icon in the notification area", probe)


def minimise_to_tray(d, main):
    d.run(["xdotool", "windowminimize", "--sync", main], check_status=False)
    wait_until("the main window to leave the screen", lambda: main not in d.windows(MAIN))
    return tray_icon(d)


def point_at_icon(d, icon):
    """Moves the pointer onto the icon from above it, as a hand brings it there: an icon that
    appears under a pointer that stays where it is gets no word of the pointer, and takes no click
    until the pointer moves."""
    x, y = icon["x"] + icon["width"] // 2, icon["y"] + icon["height"] // 2
    d.run(["xdotool", "mousemove", "--sync", str(x), str(icon["y"] - 40)])
    d.run(["xdotool", "mousemove", "--sync", str(x), str(y)])


def tray_menu(d, icon, key):
    """Opens the icon's menu with the right button and picks an entry by its accelerator. The icon
    is looked up again before each click: the notification area may still be placing it, and a
    click where it no longer is opens nothing, so the click is made again on the icon where it is
    now, until the menu shows or the deadline passes."""
    def menu_shown():
        return any(w["name"] == MAIN_TITLE and w["y"] > 600 and w["width"] > 100 and w["height"] < 200
                   and d.viewable(w["id"]) for w in d.tree())

    deadline = time.monotonic() + 45
    while True:
        point_at_icon(d, tray_icon(d))
        d.run(["xdotool", "click", "3"])
        try:
            wait_until("the icon's menu", menu_shown, timeout=10)
            break
        except JourneyFailure:
            if time.monotonic() > deadline:
                raise
    d.run(["xdotool", "key", key])


def tray_double_click(d, shown):
    """Double-clicks the icon until `shown()` holds: the icon is looked up again before each try,
    as tray_menu does, and a try that came too late to count as a double click is made again
    while the icon is still there."""
    deadline = time.monotonic() + 45
    while True:
        point_at_icon(d, tray_icon(d))
        d.run(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"])
        try:
            return wait_until("the window back from the icon", shown, timeout=10)
        except JourneyFailure:
            if time.monotonic() > deadline:
                raise


def maximised(d, window):
    state = d.output(["xprop", "-id", window, "_NET_WM_STATE"])
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


def active_window(d):
    return d.output(["xdotool", "getactivewindow"]).strip()


# --- journeys --------------------------------------------------------------------------------


@journey()
def first_start(d):
    """A first start welcomes the user and opens the preferences; what is set there is in
    config.ini after File > Exit, and the next start goes straight to the main window."""
    d.start_kalvet()
    d.answer("^Preferences$", "Return")
    prefs = d.wait_window(PREFERENCES)
    d.key(prefs, "alt+m", "ctrl+a")
    d.type(prefs, "2000")
    d.key(prefs, "alt+o")
    d.wait_no_window(PREFERENCES)
    main = d.wait_window(MAIN)
    exit_by_menu(d, main)
    settings = d.settings()
    check(settings.get("SlideShowFrameRate") == "2000", "config.ini: %s" % settings)
    check(os.path.realpath(settings.get("Database", "")) == os.path.realpath(d.path("data.mdb")), "config.ini: %s" % settings)
    check(d.sql("PRAGMA integrity_check;") == [["ok"]], "the catalogue is not sound")
    main = d.start_main()
    check(not d.windows(PREFERENCES) and not d.windows("^Preferences$"), "the welcome came again")
    exit_by_menu(d, main)


@journey(config=USED_BEFORE)
def sigterm(d):
    """SIGTERM ends the program as closing its window does: status 0, settings and backup written."""
    main = d.start_main()
    check(main, "no main window")
    os.remove(d.path("config.ini"))
    d.kalvet.send_signal(signal.SIGTERM)
    status = d.wait_exit()
    check(status == 0, "ended with status %s" % status)
    check(d.settings().get("ListViewType") == "3", "config.ini not written: %s" % d.settings())
    backup = d.path("Backup", "data.mdb.bak")
    check(os.path.isfile(backup), "no backup in Backup/")
    check(d.run(["sqlite3", "-readonly", backup, "PRAGMA integrity_check;"]).strip() == "ok", "the backup is not sound")


@journey(config=USED_BEFORE)
def tray_exit(d):
    """Minimised, the window folds into the notification area; the icon's Exit ends the program."""
    main = d.start_main()
    icon = minimise_to_tray(d, main)
    tray_menu(d, icon, "e")
    status = d.wait_exit()
    check(status == 0, "ended with status %s" % status)
    check("ListViewType" in d.settings(), "config.ini not written")


@journey(config=USED_BEFORE)
def tray_open(d):
    """The icon's Open brings the window back, and the program goes on working."""
    main = d.start_main()
    icon = minimise_to_tray(d, main)
    tray_menu(d, icon, "o")
    main = d.wait_window(MAIN)
    d.check_running()
    tray_icon(d, gone=True)
    exit_by_menu(d, main)


@journey(config=dict(USED_BEFORE, MinimizeOnStartUp="1"))
def tray_minimised_start(d):
    """Started minimised, the program shows only its icon; the icon's Open, and a double click on
    the icon, bring the window back maximised and take the icon away, at every start."""
    for start in range(6):
        d.start_kalvet()
        icon = tray_icon(d)
        check(not d.windows(MAIN), "start %d: the window shows although it starts minimised" % start)
        if start % 2 == 0:
            tray_menu(d, icon, "o")
            main = d.wait_window(MAIN)
        else:
            main = tray_double_click(d, lambda: d.windows(MAIN))[-1]
        tray_icon(d, gone=True)
        wait_until("start %d: the window maximised" % start, lambda: maximised(d, main))
        d.check_running()
        exit_by_menu(d, main)


@journey(config=USED_BEFORE)
def tray_modal_minimised(d):
    """A modal dialog minimised by the window manager takes the main window with it into the
    notification area (the window manager takes the main window along only the first time: the
    program folds it all the same); the icon then brings both back, the dialog in front and taking
    the keys: Find twice, by a double click and by the icon's Open, then the item editor."""
    main = d.start_main()
    for opener, title, restores in (("F3", "^Find$", ("double click", "open")), ("ctrl+n", EDITOR, ("double click",))):
        d.key(main, opener)
        dialog = d.wait_window(title)
        for restore in restores:
            d.run(["xdotool", "windowminimize", "--sync", dialog], check_status=False)
            wait_until("the main window to leave the screen", lambda: main not in d.windows(MAIN))
            icon = tray_icon(d)
            if restore == "open":
                tray_menu(d, icon, "o")
            else:
                tray_double_click(d, lambda: d.windows(MAIN))
            check(d.wait_window(MAIN) == main, "another main window came back")
            check(d.wait_window(title) == dialog, "another dialog came back")
            tray_icon(d, gone=True)
            wait_until("the dialog in front", lambda: active_window(d) == dialog)
        d.key(dialog, "alt+c")
        d.wait_no_window(title)
    d.check_running()
    exit_by_menu(d, main)


# Where the tree's nodes are, from the main window's client area's top left as the window first
# opens, with one category below the two fixed nodes (a name after "Uncategorized" keeps its place
# whether or not the tree has been sorted since it was named).
ALL_ITEMS, UNCATEGORIZED, CATEGORY = (60, 46), (80, 64), (80, 82)


def slide(d, window, start, end):
    """Presses the left button at `start` of the window, slides onto `end` in small steps with the
    button held, and releases it there."""
    d.activate(window)
    wx, wy, _, _ = d.geometry(window)
    d.run(["xdotool", "mousemove", "--sync", str(wx + start[0]), str(wy + start[1])])
    d.run(["xdotool", "mousedown", "1"])
    for step in range(1, 5):
        x = start[0] + (end[0] - start[0]) * step // 4
        y = start[1] + (end[1] - start[1]) * step // 4
        d.run(["xdotool", "mousemove", "--sync", str(wx + x), str(wy + y)])
    d.run(["xdotool", "mouseup", "1"])


@journey(config=USED_BEFORE)
def tree_press_slide(d):
    """A press on All Items that slides onto a category before the release is no click: the tree
    stays on the node the list shows (Uncategorized), and Delete acts on that node, so its items
    go and the category stays."""
    seed_items(d, [("<ID>1", "Alpha Book", "Kalmbach", 0), ("<ID>2", "Beta Book", "Walthers", 0)])
    main = d.start_main()
    new_category(d, main, "Zephyr")
    d.click(main, *UNCATEGORIZED)
    slide(d, main, ALL_ITEMS, CATEGORY)
    d.key(main, "Delete")
    d.answer("^Delete Confirmation$", "alt+y")
    d.wait_rows("SELECT count(*) FROM Documents;", lambda r: r == [["0"]], what="the items of Uncategorized deleted")
    exit_by_menu(d, main)
    check("Zephyr" in str(d.sql("SELECT XML FROM Tree;")), "the category was deleted")


# Where the editor's link labels are, from its client area's top left: they have no accelerator.
PICTURE_BROWSE = (626, 216)
FILE_BROWSE = (118, 350)
EDITOR = "^(Documentation|Item) Properties$"


def make_picture(d, name="layout.png"):
    path = os.path.join(d.root, name)
    d.run(["convert", "-size", "320x240", "gradient:red-blue", path])
    return path


def make_pdf(d, name="manual.pdf"):
    """A small, valid one-page PDF."""
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"]
    out, offsets = "%PDF-1.4\n", []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += "%d 0 obj\n%s\nendobj\n" % (n, body)
    xref = len(out)
    out += "xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += "".join("%010d 00000 n \n" % o for o in offsets)
    out += "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    path = os.path.join(d.root, name)
    with open(path, "w") as f:
        f.write(out)
    return path


def choose_file(d, owner, link, path):
    """Clicks a Browse link of `owner` and picks `path` in the file dialog by typing it."""
    known = d.windows(".")
    d.click(owner, *link)
    dialog = d.new_window(known)
    d.type(dialog, path)
    d.key(dialog, "Return")
    wait_until("the file dialog to close", lambda: dialog not in d.windows("."))


def new_item(d, main, kind_steps, title, fill=None):
    """Ctrl+N, picks the type (Down presses from the first), types the title, fills the rest and
    saves; returns when the editor has closed."""
    d.key(main, "ctrl+n")
    editor = d.wait_window(EDITOR)
    if kind_steps:
        d.key(editor, "alt+i", "shift+Tab", *(["Down"] * kind_steps))
    d.key(editor, "alt+l")
    d.type(editor, title)
    if fill:
        fill(editor)
    d.key(editor, "alt+s")
    wait_until("the editor to close", lambda: editor not in d.windows(EDITOR))


def new_category(d, main, name):
    d.key(main, "ctrl+Insert")            # the new node opens for its name at once
    d.type(main, name)
    d.key(main, "Return")


@journey(config=USED_BEFORE)
def items_restart(d):
    """A category with a book with a picture, a manual with a PDF and a web link: all stored, and
    all still there after File > Exit and a new start."""
    picture, pdf = make_picture(d), make_pdf(d)
    main = d.start_main()
    new_category(d, main, "Yard Ops")
    new_item(d, main, 0, "Track Plans", lambda e: choose_file(d, e, PICTURE_BROWSE, picture))
    new_item(d, main, 1, "Signal Manual", lambda e: choose_file(d, e, FILE_BROWSE, pdf))
    new_item(d, main, 4, "www.nmra.org")
    query = ("SELECT Title, Type, Category, length(IconData)>0, coalesce(length(FileData),0) FROM Documents "
             "ORDER BY Title;")
    rows = d.wait_rows(query, lambda r: len(r) == 3, what="three items in the catalogue")
    check([r[0] for r in rows] == ["Signal Manual", "Track Plans", "www.nmra.org"], "titles: %s" % rows)
    check([r[1] for r in rows] == ["1", "0", "4"], "types: %s" % rows)
    check(len({r[2] for r in rows}) == 1 and rows[0][2] not in ("", "ROOT", "NOCATEGORY"),
          "not all in the new category: %s" % rows)
    check(rows[1][3] == "1", "the book has no picture: %s" % rows)
    check(rows[0][4] == str(os.path.getsize(pdf)), "the manual's PDF is not stored whole: %s" % rows)
    exit_by_menu(d, main)
    tree = d.sql("SELECT * FROM Tree;")
    check(tree and "Yard Ops" in str(tree) and rows[0][2] in str(tree), "the category is not stored: %s" % tree)

    main = d.start_main()
    check(d.sql(query) == rows, "the items changed over a restart")
    exit_by_menu(d, main)
    check("Yard Ops" in str(d.sql("SELECT * FROM Tree;")), "the category is gone after a restart")
    check(d.sql("PRAGMA integrity_check;") == [["ok"]], "the catalogue is not sound")


# The editor's date pickers: on the month of "Published:", in the middle of its text, and on
# the month of "Purchased on:" (whatever date they show, the click lands on one of their fields).
PUBLISHED_MONTH = (104, 147)
PUBLISHED_MIDDLE = (131, 147)
PURCHASED_MONTH = (496, 121)


@journey(config=USED_BEFORE)
def editor_dates_prices(d):
    """Dates typed into the pickers (the locale's short date with a four-digit year, M/d/yyyy here)
    and prices typed in the editor are stored as typed. Dates are typed as they are shown,
    separators and all, after a Tab into the picker, after a click on any of its fields and after
    Ctrl+A; a two-digit year is read in the window 1930-2029."""
    main = d.start_main()

    def tabbed_in(editor):
        d.key(editor, "alt+l", "Tab")           # Published, its month
        d.type(editor, "3/14/1985")
        d.key(editor, "Tab")                # Publisher
        d.type(editor, "Kalmbach")
        d.key(editor, *["Tab"] * 5)             # Purchased on, entered at its year
        d.key(editor, "shift+Tab", "shift+Tab")  # back to its month
        d.type(editor, "2/2/1998")
        d.key(editor, "Tab")                # its price
        d.type(editor, "1234.5")
        d.key(editor, "Tab")

    def clicked_on_the_month(editor):
        d.click(editor, *PUBLISHED_MONTH)
        d.type(editor, "4/1/1970")

    def clicked_in_the_middle_and_all_selected(editor):
        d.click(editor, *PURCHASED_MONTH)
        d.key(editor, "ctrl+a")
        d.type(editor, "11/5/1990")
        d.click(editor, *PUBLISHED_MIDDLE)
        d.type(editor, "12/4/99")               # saved by its shortcut straight after the year
    new_item(d, main, 0, "Model Railroader 1985", tabbed_in)
    new_item(d, main, 0, "Model Railroader 1970", clicked_on_the_month)
    new_item(d, main, 0, "Model Railroader 1999", clicked_in_the_middle_and_all_selected)
    rows = d.wait_rows("SELECT Title, Publisher, PublishDate, PurchaseDate, PurchasePrice FROM Documents ORDER BY Title;",
                       lambda r: len(r) == 3, what="the items in the catalogue")
    check(rows[1][:4] == ["Model Railroader 1985", "Kalmbach", "1985-03-14T00:00:00", "1998-02-02T00:00:00"],
          "stored as %s" % rows[1])
    check(rows[1][4] == "12345000", "price stored as %s (in ten-thousandths)" % rows[1][4])
    check(rows[0][2] == "1970-04-01T00:00:00", "typed after a click on the month, stored as %s" % rows[0])
    check(rows[2][2:4] == ["1999-12-04T00:00:00", "1990-11-05T00:00:00"],
          "typed after a click in the middle and after Ctrl+A, stored as %s" % rows[2])
    exit_by_menu(d, main)


@journey(config=USED_BEFORE)
def editor_dates_c_locale(d):
    """A fresh Debian machine knows only the C locale, whose short date names the month: the
    pickers show and take yyyy-MM-dd, and dates typed in numbers are stored as typed."""
    d.env["LC_ALL"] = "C"
    main = d.start_main()

    def fill(editor):
        d.click(editor, *PUBLISHED_MONTH)       # the year comes first here
        d.type(editor, "1985-3-14")
        d.click(editor, *PURCHASED_MONTH)
        d.key(editor, "ctrl+a")
        d.type(editor, "85-12-4")
        d.key(editor, "Tab")
    new_item(d, main, 0, "Model Railroader", fill)
    rows = d.wait_rows("SELECT Title, PublishDate, PurchaseDate FROM Documents;", lambda r: len(r) == 1,
                       what="the item in the catalogue")
    check(rows[0] == ["Model Railroader", "1985-03-14T00:00:00", "1985-12-04T00:00:00"], "stored as %s" % rows)
    exit_by_menu(d, main)


@journey(config=USED_BEFORE)
def delete_confirm(d):
    """Delete asks first: No keeps the item, Yes removes it and only it."""
    seed_items(d, [("<ID>1", "Alpha Book", "Kalmbach", 0), ("<ID>2", "Beta Book", "Walthers", 0)])
    main = d.start_main()
    d.key(main, "Tab", "End", "Home")       # the list of All Items, its first row selected
    d.key(main, "Delete")
    d.answer("^Delete Image\\(s\\)$", "alt+n")
    check(len(d.sql("SELECT ID FROM Documents;")) == 2, "No deleted an item")
    d.key(main, "Delete")
    d.answer("^Delete Image\\(s\\)$", "alt+y")
    d.wait_rows("SELECT Title FROM Documents;", lambda r: r == [["Beta Book"]], what="only Beta Book left")
    exit_by_menu(d, main)


@journey(config=USED_BEFORE)
def rename_in_list(d):
    """F2 renames the selected item in the list; a blank name is refused with a box and the list
    keeps the keyboard, so Delete then asks about the item, not its category."""
    seed_items(d, [("<ID>1", "Alpha Book", "Kalmbach", 0), ("<ID>2", "Beta Book", "Walthers", 0)])
    main = d.start_main()
    d.key(main, "Tab", "End", "Home")       # the list of All Items, its first row selected
    d.key(main, "F2", "ctrl+a", "BackSpace", "Return")
    d.answer("^Images$", "Return")
    check(sorted(r[0] for r in d.sql("SELECT Title FROM Documents;")) == ["Alpha Book", "Beta Book"],
          "a blank name changed a title")
    d.key(main, "Delete")
    d.answer("^Delete Image\\(s\\)$", "alt+n")
    check(len(d.sql("SELECT ID FROM Documents;")) == 2, "No deleted an item")
    d.key(main, "F2", "ctrl+a")
    d.type(main, "Gamma Book")
    d.key(main, "Return")
    d.wait_rows("SELECT Title FROM Documents ORDER BY Title;", lambda r: r == [["Beta Book"], ["Gamma Book"]],
                what="Alpha Book renamed Gamma Book")
    exit_by_menu(d, main)


# The index's spin arrows in the naming wizard, from its client area's top left.
WIZARD_UP, WIZARD_DOWN = (157, 173), (157, 183)


@journey(config=USED_BEFORE)
def naming_wizard(d):
    """Tools > Item Naming Wizard: the top arrow raises the index, the bottom one lowers it, and OK
    names every item from the index shown (up, down, up: 2)."""
    seed_items(d, [("<ID>1", "Alpha Book", "Kalmbach", 0), ("<ID>2", "Beta Book", "Walthers", 0)])
    main = d.start_main()
    d.menu(main, "alt+t", "w")
    wizard = d.wait_window("^Item Naming Wizard$")
    d.click(wizard, *WIZARD_UP)
    d.click(wizard, *WIZARD_DOWN)
    d.click(wizard, *WIZARD_UP)
    d.key(wizard, "alt+o")
    d.answer("^Rename Items$", "alt+y")
    d.wait_no_window("^Item Naming Wizard$")
    d.wait_rows("SELECT Title FROM Documents ORDER BY Title;", lambda r: r == [["Item-0002"], ["Item-0003"]],
                what="the items named from index 2")
    exit_by_menu(d, main)


@journey(config=USED_BEFORE)
def report(d):
    """Tools > Run Reports (F12) with All Items chosen writes an HTML page that lists the items and
    opens it in the browser."""
    seed_items(d, [("<ID>1", "Alpha Book", "Kalmbach", 0), ("<ID>2", "Beta Book", "Walthers", 0)])
    main = d.start_main()
    d.key(main, "F12")
    details = d.wait_window("^Report Details$")
    # All Items is the category shown at the start, so the dialog opens with "Run a report for all
    # categories" already ticked (Alt+R would untick it) and OK ready.
    d.key(details, "alt+o")
    d.wait_no_window("^Report Details$")
    # The page opens in the browser; the program's temporary folder still holds it.
    page = wait_until("the browser showing the report page", lambda: [
        p for p in d.browsed() if p.endswith(".html") and os.path.isfile(p)])[0]
    with open(page, encoding="utf-8", errors="replace") as shown:
        text = shown.read()
    check("Alpha Book" in text and "Beta Book" in text, "the report page does not list both items")
    check(not d.windows("^Browswer Launch Failure$"), "the program says the browser could not show the page")
    exit_by_menu(d, main)


@journey(config=USED_BEFORE)
def find(d):
    """Edit > Find (F3): a word no title holds gets "No results were found."; a partial word lists
    its item, and a double click on the result selects that item in the main window, where Delete
    removes it and only it."""
    seed_items(d, [("<ID>1", "Alpha Book", "Kalmbach", 0), ("<ID>2", "Beta Book", "Walthers", 0)])
    main = d.start_main()
    d.key(main, "Tab", "End", "Home")       # the list has the keyboard when Find closes
    d.key(main, "F3")
    dialog = d.wait_window("^Find$")
    d.key(dialog, "alt+d", "Down")          # the first data field, the title
    d.key(dialog, "alt+s")
    d.type(dialog, "Zebra")
    d.key(dialog, "alt+f")
    d.answer("^Search Results$", "Return")
    d.key(dialog, "alt+p", "alt+s", "ctrl+a")
    d.type(dialog, "Beta")
    d.key(dialog, "alt+f")
    d.click(dialog, 60, 129, repeat=2)      # the first row of the results
    check(not d.windows("^Search Results$"), "the search found nothing")
    if d.windows("^Find$"):
        d.key(dialog, "alt+c")
    d.wait_no_window("^Find$")
    d.key(main, "Delete")
    d.answer("^Delete Image\\(s\\)$", "alt+y")
    d.wait_rows("SELECT Title FROM Documents;", lambda r: r == [["Alpha Book"]], what="only Alpha Book left")
    exit_by_menu(d, main)


# --- the update -------------------------------------------------------------------------------

PATCHWELL = "^Kalvet - Patchwell$"
NOT_SIGNED = ("The update was not installed: the signature of the update's list of files does not match the key "
              "UpdatePublicKey in config.ini.")


def running_version():
    """The version of the programs under test, as the build names it."""
    if os.environ.get("KALVET_VERSION"):
        return os.environ["KALVET_VERSION"]
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")
    with open(top) as f:
        return re.search(r"project\(Kalvet VERSION (\d+\.\d+\.\d+)", f.read()).group(1)


def folder_files(d):
    """Every file of the program folder, its subfolders included, by its path: its bytes' digest."""
    found = {}
    for base, _, names in os.walk(d.folder):
        for name in names:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, d.folder)] = hashlib.sha256(f.read()).hexdigest()
    return found


@journey()
def signed_update(d):
    """A newer version on the update server, its list of files signed by the publisher: the update
    check announces it, Kalvet > Patchwell hands over to the update utility, and its button brings
    in every file of the version; Kalvet then starts from the new files. A list changed after it
    was signed is refused with its message, and the program folder stays as it was."""
    server = updateserver.UpdateServer()
    try:
        publisher = updateserver.Publisher(d.root)
        running = running_version()
        newer = "%d.0.0" % (int(running.split(".")[0]) + 1)
        check(newer > running, "%s is not newer than %s as text" % (newer, running))
        # The new version: every program file of the folder, each with bytes of its own.
        release = []
        for name in ("Kalvet", "KalvetPatchwell", "hoverly-register", "libkalvetplatform.so", "libHoverly.so"):
            with open(d.path(name), "rb") as f:
                release.append((name, f.read() + b"\0Kalvet release " + newer.encode() + b"\0"))
        signed = updateserver.release_list(newer, release)
        signature = publisher.sign(signed)
        # Changed after signing: the digest of the main program is another one.
        tampered = updateserver.release_list(newer, [("Kalvet", b"another program")] + release[1:])
        check(tampered != signed, "the tampered list is the signed one")
        base = "/patchwell/kalvet/"
        server.routes.update({base + "newVersion.txt": (running + "\r\n" + newer + "\r\n").encode(),
                              base + "newVersionFiles.txt": signed,
                              base + "newVersionFiles.txt.sig": signature,
                              base + "Kalvet.exe": release[0][1]})
        server.routes.update({base + name: data for name, data in release[1:]})
        d.write_config(dict(USED_BEFORE, UpdateHost=server.host, UpdatePublicKey=publisher.public_key))
        with open(d.path("kalvetsetup.txt"), "w") as f:
            f.write("False;True\r\n")               # update checks on

        main = d.start_main()
        # The first check comes some twenty seconds after the checks are switched on.
        d.wait_window("^Alert$", timeout=120)
        check(server.requested(base + "newVersionFiles.txt.sig"), "the check did not fetch the signature")
        d.menu(main, "alt+v", "Right", "Down", "Return")    # View, then Kalvet > Patchwell
        d.answer("^Close Kalvet and Update your System\\?$", "alt+y")
        patchwell = d.wait_window(PATCHWELL)
        utility = d.adopt("KalvetPatchwell", patchwell)
        status = d.wait_exit()
        check(status == 0, "Kalvet ended with status %s on the hand-over" % status)
        check(not d.windows(MAIN), "the main window is still there")
        before = folder_files(d)

        # The list the server holds now is not the one the publisher signed.
        server.routes[base + "newVersionFiles.txt"] = tampered
        d.key(patchwell, "space")
        box = d.wait_window("^Error$")
        text = d.box_text(box, "Error")
        check(NOT_SIGNED in text, "the refusal reads: %r" % text)
        d.answer("^Error$", "Return")
        check(not server.requested(base + "Kalvet.exe"), "a file of the refused list was fetched")
        check(folder_files(d) == before, "the refused update changed the program folder")

        # The publisher's list again: the update goes in.
        server.routes[base + "newVersionFiles.txt"] = signed
        d.key(patchwell, "space")
        box = d.wait_window("^Success$", timeout=120)
        text = d.box_text(box, "Success")
        check("Patchwell Completed Successfully!" in text, "the success box reads: %r" % text)
        d.answer("^Success$", "Return")
        for name, data in release:
            with open(d.path(name), "rb") as f:
                check(f.read() == data, "%s is not the new version's file" % name)
            if not name.endswith(".so"):
                check(os.access(d.path(name), os.X_OK), "the new %s does not run" % name)
        left = [n for n in os.listdir(d.folder) if n.startswith(".patchwell-")]   # staging or backup
        check(not left, "the update left %s" % left)
        d.key(patchwell, "space")                   # Done: the utility ends
        d.wait_no_window(PATCHWELL)
        wait_until("the update utility to end", lambda: utility.poll() is not None)

        main = d.start_main()
        d.check_running()
        exit_by_menu(d, main)
        check(d.sql("PRAGMA integrity_check;") == [["ok"]], "the catalogue is not sound")
    finally:
        server.close()


# --- the connection monitor --------------------------------------------------------------------

LINKMETER = "^Linkmeter$"
# The monitor's "Min. To Tray" button, from its client area's top left.
MIN_TO_TRAY = (309, 84)


def icons_in_tray(d):
    """The icons the notification area holds at the bottom of the screen: small windows of the
    programs, by their names (trayer's own small windows have none)."""
    return [w for w in d.tree() if w["name"] not in ("", "panel") and 8 <= w["width"] <= 64
            and 8 <= w["height"] <= 64 and w["y"] > 900 and d.viewable(w["id"])]


@journey(config=USED_BEFORE)
def connection_monitor(d):
    """Help > Check Internet Connection shows the connection monitor; its "Min. To Tray" sends it
    into the notification area, and a click on its icon there brings it back and takes the icon
    away; the program goes on working and ends as usual."""
    main = d.start_main()
    check(not d.windows(LINKMETER), "the monitor shows before it is asked for")
    before = {w["id"] for w in icons_in_tray(d)}
    d.menu(main, "alt+h", "Up", "Return")       # Help, its last entry
    monitor = d.wait_window(LINKMETER)
    d.click(monitor, *MIN_TO_TRAY)
    d.wait_no_window(LINKMETER)
    icon = wait_until("the monitor's icon in the notification area",
                      lambda: [w for w in icons_in_tray(d) if w["id"] not in before])[0]
    check(not d.windows(LINKMETER), "the monitor is still on the screen")
    d.run(["xdotool", "mousemove", "--sync", str(icon["x"] + icon["width"] // 2), str(icon["y"] + icon["height"] // 2)])
    d.run(["xdotool", "click", "1"])
    monitor = d.wait_window(LINKMETER)
    wait_until("the icon to leave the notification area",
               lambda: icon["id"] not in {w["id"] for w in icons_in_tray(d)})
    d.check_running()
    # Sent there and back again: the same way works a second time.
    d.click(monitor, *MIN_TO_TRAY)
    d.wait_no_window(LINKMETER)
    icon = wait_until("the monitor's icon in the notification area again",
                      lambda: [w for w in icons_in_tray(d) if w["id"] not in before])[0]
    d.run(["xdotool", "mousemove", "--sync", str(icon["x"] + icon["width"] // 2), str(icon["y"] + icon["height"] // 2)])
    d.run(["xdotool", "click", "1"])
    d.wait_window(LINKMETER)
    exit_by_menu(d, main)
    check(not [w for w in icons_in_tray(d) if w["id"] not in before], "an icon stayed after the program ended")


# --- closing while the thumbnails load -----------------------------------------------------------

PICTURES = int(os.environ.get("KALVET_DESKTOP_PICTURES", "300"))


def seed_pictures(d, count):
    """Starts the program once so that it makes its catalogue, ends it, then stores `count` items
    that are each a 3000x2000 JPEG picture, as the editor stores a picture file (its bytes in
    FileData with its type, size and dimensions). The pictures differ in their bytes: one drawn
    picture, each copy with a note of its own after the image's end."""
    main = d.start_main()
    exit_by_menu(d, main)
    path = os.path.join(d.root, "picture.jpg")
    # Progressive: a thumbnail of it costs the whole picture's decoding, not an eighth of it.
    d.run(["convert", "-size", "3000x2000", "gradient:red-blue", "-interlace", "JPEG", "-quality", "92", path])
    with open(path, "rb") as f:
        drawn = [f.read()]
    con = sqlite3.connect(d.path("data.mdb"))
    with con:
        for i in range(count):
            picture = drawn[i % len(drawn)] + b"picture %d" % i
            con.execute(
                "INSERT INTO Documents (ID,Title,Category,Publisher,ISBNNumber,Source,Genre,Rating,Condition,Type,Sold,"
                "PublishDate,PurchaseDate,Description,FileLocation,FileType,Size,Width,Height,FileData) "
                "VALUES (?,?,'','Kalmbach','','','','','',0,0,'2001-02-03T00:00:00','2010-03-14T00:00:00','',?,"
                "'jpg',?,3000,2000,?)",
                ("<ID>%05d" % i, "Layout photo %03d" % i, "/home/user/photo%03d.jpg" % i, str(len(picture)), picture))
    con.close()


@journey(config=USED_BEFORE)
def close_during_thumbnails(d):
    """Hundreds of large pictures: View > Thumbnails starts a long load, and closing the main
    window in the middle of it ends the program at once with status 0; the catalogue is sound and
    whole, and the program starts again."""
    seed_pictures(d, PICTURES)
    main = d.start_main()
    d.menu(main, "alt+v", "t")
    d.key(main, "alt+F4")                       # the window manager's close, as the title bar's X
    status = d.wait_exit(timeout=30)
    check(status == 0, "ended with status %s" % status)
    check(d.settings().get("ListViewType") == "0", "the thumbnail view is not kept: %s" % d.settings())
    check(d.sql("PRAGMA integrity_check;") == [["ok"]], "the catalogue is not sound")
    stored = "SELECT count(*), count(FileData) FROM Documents;"
    check(d.sql(stored) == [[str(PICTURES), str(PICTURES)]], "items lost: %s" % d.sql(stored))
    main = d.start_main()
    d.check_running()
    exit_by_menu(d, main)
