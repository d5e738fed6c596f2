// Resource ids of the clip copy notice.
#pragma once

#define IDD_COPYNOTICE 101
#define IDC_DONOTSHOW 1000
