/*
 * Gives windows their shared set-up, their operation and error logging, and the warning shown when
 * a confirmed write fails. FormCreate calls SetUpBaseWindow, which puts the window in a file-wide
 * list of error-handler owners; the destructor takes it out again. Uncaught errors then go through
 * LogException to WriteErrorLog and a text file, while opening and closing go through WriteSysLog
 * to a database row. WriteOrTellNotBooked joins the two paths for errors: it logs the failure,
 * then tells the user.
 */
#include "UBaseForm.h"

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "UDinDB.h"
#include "UPublicFunc.h"
#include "UShopServer.h"
#include "skin/SUIEdit.h"
#include "db/ADODB.h"
#include "rtl/DateUtils.h"
#include "rtl/Gbk.h"
#include "rtl/Strings.h"
#include "rtl/SysUtils.h"
#include "ULoadSystem.h"
#include "win/WinUser.h"


QUILLA_PUBLISHED(TBaseForm,
  Field("suBaseForm", &Self::suBaseForm),
  Field("AList", &Self::AList),
  Field("atOK", &Self::atOK),
  Field("atClose", &Self::atClose),
  Field("SysLeftPopu", &Self::SysLeftPopu),
  Field("N1", &Self::N1),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("FormClose", &Self::FormClose),
  Method("atCloseExecute", &Self::atCloseExecute),
  Method("FormKeyPress", &Self::FormKeyPress))

namespace {

// The handler left when no base window is alive: entries carry the
// application's title.
class TAppErrorLogger : public TObject {
 public:
  void Log(TObject* /*Sender*/, Exception* E) {
    WriteErrorLog(Application ? Application->Title() : String(), E ? E->Message : String());
  }
};

// Lives at file scope because Application->OnException keeps a pointer to it after
// ReleaseExceptionHandler returns.
TAppErrorLogger AppErrorLogger;

struct THandlerOwner {
  TCustomForm* Form;
  TExceptionEvent Handler;
};
// The list is built on first use, so a claim never meets it unconstructed. The order is the order
// of claiming, and the last entry is the active handler.
std::vector<THandlerOwner>& HandlerOwners() {
  static std::vector<THandlerOwner> owners;
  return owners;
}

}  // namespace

void ClaimExceptionHandler(TCustomForm* Form, TExceptionEvent Handler) {
  auto& owners = HandlerOwners();
  // Removing the old entry first keeps one entry per form, and a repeated claim moves the form to
  // the end: with A, B in the list, claiming A again gives B, A.
  std::erase_if(owners, [Form](const THandlerOwner& o) { return o.Form == Form; });
  owners.push_back({Form, Handler});
  if (Application) Application->OnException = Handler;
}

void ReleaseExceptionHandler(TCustomForm* Form) {
  auto& owners = HandlerOwners();
  const auto before = owners.size();
  std::erase_if(owners, [Form](const THandlerOwner& o) { return o.Form == Form; });
  // A form that never claimed leaves the current handler alone, so releasing twice does no harm.
  if (owners.size() == before || !Application) return;
  Application->OnException =
      owners.empty() ? TExceptionEvent(&AppErrorLogger, &TAppErrorLogger::Log) : owners.back().Handler;
}

void WriteOperationLog(const TUIf& UIf, const String& Remarks) {
  if (!UIf.Connection) return;
  auto q = std::make_unique<TADOQuery>(nullptr);
  auto sys = std::make_unique<TLoadSystem>(nullptr);
  try {
    q->SetConnection(UIf.Connection);
    // The query only supplies a dataset with the table's columns for Insert; any row it returns is
    // not read.
    q->SQL()->SetText("select * from PubSystemLog where LogIndex = 0");
    q->Open();
    q->Insert();
    // The time comes from ShopNow on the same connection, whereas the error log uses Now.
    q->FieldByName("EvenTime")->SetAsString(FormatDateTime("yyyy-MM-dd hh:mm:ss", ShopNow(UIf.Connection)));
    q->FieldByName("EMPID")->SetAsString(UIf.EMPID);
    q->FieldByName("EMPName")->SetAsString(UIf.EMPName);
    q->FieldByName("ComputerName")->SetAsString(sys->ComputerName());
    q->FieldByName("FrontID")->SetAsString(CounterNumber());
    q->FieldByName("Remarks")->SetAsString(Remarks);
    q->FieldByName("Tag")->SetAsInteger(88800101);
    q->FieldByName("SysID")->SetAsInteger(7);
    q->Post();
    q->Close();
  } catch (...) {
    // Cancel and Close can raise in their turn, for instance on a broken connection. Logging must
    // not disturb the window that called it, so that error is dropped too.
    try {
      q->Cancel();
      q->Close();
    } catch (...) {
    }
  }
}

void WriteErrorLog(const String& Caption, const String& Message) {
  const String folder = ProgramFolder() + "EventLog/";
  if (!DirectoryExists(folder)) ForceDirectories(folder);
  const String fileName = folder + "Error.txt";
  TStringList lines;
  try {
    if (FileExists(fileName)) lines.LoadFromFile(fileName);
  } catch (const EFOpenError& e) {
    // Something else in the log's place (a FIFO, a device): the error is
    // said on standard error instead, and the log is left alone.
    std::fprintf(stderr, "%s\n%s Error: %s\n", e.Message.c_str(), Caption.c_str(), Message.c_str());
    return;
  }
  // The check comes before the new entry is added: 4,998 lines grow to 5,000, and the next call
  // saves those 5,000 under the dated name and starts again with two.
  if (lines.Count() > 4999) {
    lines.SaveToFile(folder + "Error" + FormatDateTime("yyMMddHHmm", Now()) + ".txt", TEncoding::GBK);
    lines.Clear();
  }
  // Both inserts go to position 0, so the star line is put in first and ends up below its message.
  lines.Insert(0, "***************" + DateTimeToStr(Now()) + "*******************");
  lines.Insert(0, Caption + " Error: " + Message);
  lines.SaveToFile(fileName, TEncoding::GBK);
}

// Ends with a colon because the reason is appended directly to it.
const char* const NotBookedText = "保存失败，本次操作未入账：";

namespace {

// The database engine's reason in the user's words where it is a common
// one, followed by the engine's own words for whoever looks into it.
String ReasonForUser(const String& Reason) {
  static const struct {
    const char* Engine;
    const char* User;
  } known[] = {
      {"database or disk is full", "磁盘空间不足"},
      {"readonly database", "数据库为只读"},
      {"disk I/O error", "磁盘读写错误"},
      {"database is locked", "数据库正在被使用"},
      {"already in use", "数据库正在被使用"},
  };
  // The first match wins and a part of the text is enough: "attempt to write a readonly database"
  // becomes "数据库为只读（attempt to write a readonly database）". An unmatched reason is returned
  // unchanged.
  for (const auto& k : known)
    if (Reason.find(k.Engine) != String::npos) return String(k.User) + "（" + Reason + "）";
  return Reason;
}

}  // namespace

bool WriteOrTellNotBooked(const String& Caption, const std::function<void()>& Write) {
  String reason;
  try {
    Write();
    return true;
  } catch (const std::exception& e) {
    // The text is copied because the exception is gone once this handler ends, and both the log
    // and the warning need it.
    reason = e.what();
  }
  try {
    WriteErrorLog(Caption, reason);
  } catch (const std::exception&) {
    // The disk that refused the write may refuse the log as well; the
    // warning is what matters.
  }
  Application->MessageBox(NotBookedText + ReasonForUser(reason), "警告", MB_OK | MB_ICONWARNING);
  return false;
}

// Leaves out InitForm, which the public constructor calls after delegating here; a derived class
// that uses this overload does not get that call from it.
TBaseForm::TBaseForm(TComponent* AOwner, TFormLayer) : TForm(AOwner) {}

namespace {

// Says why a number field refuses a character typed: a typed text is never
// taken for another number without a word (a minus dropped would book a
// top-up for a refund typed, or an amount the cashier never typed).
class TRefusedKeySayer : public TObject {
 public:
  void Say(TObject* Sender, char& Key) {
    auto* edit = dynamic_cast<TsuiNumberEdit*>(Sender);
    // The mask decides whether the field takes decimals: with "0.00" a refused separator must be a
    // second one, with "0" none is allowed. A sender of another type counts as a whole-number
    // field.
    const bool point = edit && edit->Mask().find('.') != String::npos;
    const char sep = FormatSettings.DecimalSeparator;
    String text;
    if (Key == '-')
      text = RefusedMinusText;
    else if (Key == sep)
      text = point ? "这里只能有一个小数点！" : "这里只能输入整数！";
    else if (Key >= '0' && Key <= '9')
      text = "数字太大，不能再输入！";
    else
      text = point ? "这里只能输入数字和小数点！" : "这里只能输入数字！";
    Key = 0;
    Application->MessageBox(text, "提示", MB_OK | MB_ICONWARNING);
  }
};

// The object holds no state, so one instance serves all fields.
TRefusedKeySayer& RefusedKeySayer() {
  static TRefusedKeySayer sayer;
  return sayer;
}

}  // namespace

const char* const RefusedMinusText = "这里不能输入负数！";

void SayRefusedNumberKeys(TComponent* Owner) {
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* c = Owner->Components(i);
    // A field that already has its own refusal handler keeps it, which also makes a second call
    // harmless.
    if (auto* edit = dynamic_cast<TsuiNumberEdit*>(c); edit && !edit->OnKeyRefused)
      edit->OnKeyRefused = TKeyPressEvent(&RefusedKeySayer(), &TRefusedKeySayer::Say);
    // Components own others in turn, as frames do, so the walk goes down the whole tree. Fields
    // created after the call are not covered.
    SayRefusedNumberKeys(c);
  }
}

void SetUpBaseWindow(TCustomForm* Form, TExceptionEvent Handler) {
  ClaimExceptionHandler(Form, Handler);
  SayRefusedNumberKeys(Form);
  Form->Font()->SetName("宋体");
  Form->Font()->SetCharset(DEFAULT_CHARSET);
  Form->Font()->SetSize(10);
  Form->SetParentFont(true);
  Form->ImeMode = imClose;
  Form->ImeName = "";
  Form->SetCtl3D(false);
}

// The list holds a handler bound to this window, so it must be gone before the object is.
TBaseForm::~TBaseForm() { ReleaseExceptionHandler(this); }

String TBaseForm::LogCaption() const { return suBaseForm ? suBaseForm->GetCaption() : Caption(); }

void TBaseForm::WriteSysLog(const String& Remarks) { WriteOperationLog(FUIf, Remarks); }

void TBaseForm::LogException(TObject* /*Sender*/, Exception* E) {
  // Uses the window's own caption, not LogCaption as the operation log does.
  WriteErrorLog(Caption(), E ? E->Message : String());
}

void TBaseForm::FormCreate(TObject* /*Sender*/) {
  SetUpBaseWindow(this, TExceptionEvent(this, &TBaseForm::LogException));
  // The menu goes on the first title bar button, and only when the frame, the menu and that button
  // all exist.
  if (suBaseForm && SysLeftPopu && suBaseForm->GetTitleBarButtons() &&
      suBaseForm->GetTitleBarButtons()->Count() > 0)
    suBaseForm->GetTitleBarButtons()->Items(0)->SetControlBoxMenu(SysLeftPopu);
}

void TBaseForm::FormShow(TObject* /*Sender*/) { WriteSysLog("打开:" + LogCaption()); }

void TBaseForm::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) { WriteSysLog("关闭:" + LogCaption()); }

void TBaseForm::atCloseExecute(TObject* /*Sender*/) { Close(); }

void TBaseForm::FormKeyPress(TObject* /*Sender*/, char& Key) {
  // Enter moves the focus to the next tab stop. Key is left as it is, so later handling still sees
  // the Enter.
  if (Key == '\r' && Visible()) {
    SelectNext(ActiveControl(), true, true);
  }
}
