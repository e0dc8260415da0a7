/* Ids of the own-control test resources. */
#define IDD_OWNBUTTON 300
#define IDC_OWNBUTTON 1100
