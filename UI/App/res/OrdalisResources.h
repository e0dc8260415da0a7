/* Ids of the resources the program keeps in its own file: its icon, cursors and the bitmaps of
   the shared image lists. Texts, menus and accelerators live in the resource module. */
#pragma once

#define IDI_ORDALIS 601

#define IDC_APP_SELECT 297
#define IDC_APP_PICK 298
#define IDC_APP_ADD 299
#define IDC_APP_STOP 1293
#define IDC_VIEW_PLACE 300
#define IDC_PANEL_ARROW 644
#define IDC_DROP_COPY 683
#define IDC_DROP_MOVE 684
#define IDC_NO_DROP 685

#define IDB_ESSENTIALS_THUMBNAILS 282
#define IDB_ESSENTIALS_BANNER 283
#define IDB_SMALL_IMAGES 662
#define IDB_BROWSER_IMAGES 682
#define IDB_MATERIAL_EDITOR_IMAGES 685
#define IDB_MATERIAL_EDITOR_PLAIN 703
