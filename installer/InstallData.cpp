#include "InstallData.h"

const std::vector<TInstallFile>& PayloadFiles() {
  static const std::vector<TInstallFile> files = [] {
    const String p = ProductFolder;
    auto row = [](const String& dir, const String& name, const String& res, bool keep = false) {
      return TInstallFile{dir, name, res, PayloadResType, "0", "0", keep};
    };
    return std::vector<TInstallFile>{
        row(p, ProgramFileName, "A101"),
        row(p, "授权文件.txt", "A102"),
        row(p + "Backup/", "InitDB.dat", "A105"),
        row(p + "Backup/", "readme.txt", "A106"),
        row(p + "DataBase/", "NoteFile.txt", "A107", true),
        row(p + "EventLog/", "Error.txt", "A109", true),
        row(p + "Helps/", "CtroPanelReg.reg", "A110"),
        row(p + "Helps/", "veko.css", "A112"),
        row(p + "Helps/", "MiniCN.html", "A114"),
        row(p + "Helps/", "帮助说明.txt", "A115"),
        row(p + "LibaryDir/", "libZTD100.so", "A116"),
        row(p + "LibaryDir/", "libZTD101.so", "A117"),
        row(p + "LibaryDir/", "libZTPrintIF.so", "A118"),
        row(p + "LibaryDir/", "libZTD102.so", "A124"),
        row(p + "DataBase/", "ZTConF.ini", "A129", true),
        row(p + "EventLog/", "ZTHVE.txt", "A130"),
        row(p + "LibaryDir/", "libZTD103.so", "A131"),
        row(p + "DataBase/", "ZTDB.ini", "A133"),
        row(p + "LibaryDir/", "libZTD104.so", "A134"),
        // The device libraries' settings: which port the receipt printer and
        // the card reader are on, set by the technician.
        row(p + "LibaryDir/", "ZTPrintIF.ini", "A135", true),
        row(p + "LibaryDir/", "CardReader.ini", "A136", true),
        // The program's icon, which its desktop entries show.
        row(p, ProgramIconFileName, "A137"),
        // The working database comes last: it is what the program looks
        // for first at its start, so that an install that stopped before
        // its end is told as one (see CopyPayload).
        row(p + "DataBase/", "ZTHVKCDB.dat", "A108", true),
    };
  }();
  return files;
}

const std::vector<String>& ProductFolders() {
  static const std::vector<String> folders = {
      "Zelto软件/",          ProductFolder,           ProductFolder + "Backup/",    ProductFolder + "DataBase/",
      ProductFolder + "EventLog/", ProductFolder + "Helps/", ProductFolder + "LibaryDir/",
      ProductFolder + "LibaryDir/CVRDLL/"};
  return folders;
}

const std::vector<String>& DataFolders() {
  static const std::vector<String> folders = {"DataBase/", "Backup/", "EventLog/"};
  return folders;
}

const std::vector<String>& AccountFiles() {
  static const std::vector<String> files = {
      "LibaryDir/ZTPrintIF.ini", "LibaryDir/CardReader.ini", "PrinterUSB.bin",  "PrinterTCP.bin",
      "PrinterCOM1.bin",         "PrinterCOM2.bin",          "PrinterCOM3.bin", "PrinterCOM4.bin",
      "PrinterCOM5.bin",         "PrinterCOM6.bin",
      // The card the installed reader settings take as the one on the
      // reader, until a reader is set up: empty, no card.
      "DataBase/CardOnReader.txt"};
  return files;
}

const std::vector<TShortcut>& Shortcuts() {
  static const std::vector<TShortcut> links = {{ProgramFileName, "Quilla.lnk"}};
  return links;
}

const TPageInfo& PageInfo(int Page) {
  static const std::array<TPageInfo, PageCount> pages = [] {
    const String quit = "退出(&x)";
    auto page = [&](const char* tip, const char* caption, int enabled, const String& exit) {
      return TPageInfo{tip, caption, pbPrev | pbNext | pbExit, enabled, {"", "上一步(&P)", "下一步(&N)", exit}};
    };
    const int all = pbPrev | pbNext | pbExit;
    return std::array<TPageInfo, PageCount>{
        page("正在扫描软件系统安装环境......", "欢迎使用ZeltoVelmi安装系统", pbNext | pbExit, quit),
        page("请认真阅读软件许可协议......", "软件许可协议", all, quit),
        page("请认真阅读相关注意信息......", "相关注意信息", all, quit),
        page("请选择安装类型......", "选择安装类型", all, quit),
        page("请选择安装路径......", "选择安装路径", all, quit),
        page("正在安装......", "Quilla管理软件安装过程", pbExit, quit),
        page("祝贺您已经成功安装Quilla管理软件！", "Quilla管理软件安装完成", pbExit, "完成(&S)"),
        page("非常抱歉安装出错，请找供应商联系！", "Quilla管理软件安装错误", pbExit, quit),
    };
  }();
  return pages.at(static_cast<size_t>(Page));
}
