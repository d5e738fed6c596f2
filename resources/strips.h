// String ids of the film strips and the Previewer. The message texts 503 to 508 live in
// the shell's string table; their ids are named here for the strips.
#pragma once

#define IDS_PREVIEWER 360
#define IDS_PREVIEW_DONE 361
#define IDS_ALL_SELECTED_CLIPS 363
#define IDS_DOES_NOT_EXIST 3001
#define IDS_NOT_A_CLIP 3010
#define IDS_CANNOT_PLAY 3004

#define IDS_CANT_OPEN_MOVIE_FILE 503
#define IDS_CANT_WRITE_ARCHIVE 504
#define IDS_CANT_WRITE_FILE 505
#define IDS_CLIP_MISSING 508
