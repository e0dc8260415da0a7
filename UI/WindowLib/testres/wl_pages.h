/* Identifiers of the property page templates of the window library tests. */
#define IDD_PAGE_LONG 700
#define IDD_PAGE_SHORT 701
#define IDC_PAGE_EDIT 710
#define IDC_PAGE_COMBO 711
#define IDC_PAGE_CHECK 712
#define IDC_PAGE_LABEL 713
