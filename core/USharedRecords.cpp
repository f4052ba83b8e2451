/*
 * Maps a line-state code to its word, overwriting word in every case; 9 and 11 share "退单", so a
 * word does not lead back to one code.
 */
#include "USharedRecords.h"

void MenuStateName(int code, String& word) {
  switch (code) {
    case 1: word = "即起"; break;
    case 2: word = "叫起"; break;
    case 3: word = "急起"; break;
    case 4: word = "预点"; break;
    case 5: word = "暂存"; break;
    case 6: word = "起菜"; break;
    case 7: word = "重传"; break;
    case 8: word = "已上"; break;
    case 9:
    case 11: word = "退单"; break;
    case 10: word = "催菜"; break;
    case 12: word = "赠送"; break;
    default: word = "未知"; break;
  }
}
