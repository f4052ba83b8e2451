/*
 * Takes a server, database name, user and password from the form's edits and offers them to the
 * caller as connection data. OK runs three steps in order: the edits are checked for empties, the
 * connection strings are built from them, and a test connection is tried. The later steps work on
 * what the earlier ones left in the form's fields. ConnDBData.Valid carries the outcome, so a
 * caller reads it after the form has closed.
 */
#include "UDataBaseReg.h"

#include "InstallData.h"

QUILLA_PUBLISHED(TDQDataBaseRegForm,
  Field("GroupBox1", &Self::GroupBox1),
  Field("Label1", &Self::Label1),
  Field("Label2", &Self::Label2),
  Field("Label3", &Self::Label3),
  Field("Label4", &Self::Label4),
  Field("Label5", &Self::Label5),
  Field("Label6", &Self::Label6),
  Field("ServerNameET", &Self::ServerNameET),
  Field("DBNameET", &Self::DBNameET),
  Field("UserNameET", &Self::UserNameET),
  Field("UserPasswordET", &Self::UserPasswordET),
  Field("BtOK", &Self::BtOK),
  Field("BtCancle", &Self::BtCancle),
  Field("ADOConnection1", &Self::ADOConnection1),
  Method("BtOKClick", &Self::BtOKClick),
  Method("BtCancleClick", &Self::BtCancleClick),
  Method("FormKeyPress", &Self::FormKeyPress),
  Method("Label3Click", &Self::Label3Click))

TDBInitData DBInitData;

TDBInitData BuildDBInitData(const String& Server, const String& Catalog, const String& User, const String& Password) {
  TDBInitData d;
  d.Provider = "Provider=SQLOLEDB.1;";
  d.Password = "Password=" + ConnectionStringValue(Password) + ";";
  d.PersistSecurityInfo = "Persist Security Info=true;";
  d.UserID = "User ID=" + ConnectionStringValue(User) + ";";
  d.InitialCatalog = "Initial Catalog=" + ConnectionStringValue(Catalog) + ";";
  // No semicolon here: Joined puts this part last, and the other five each bring their own.
  d.DataSource = "Data Source=" + ConnectionStringValue(Server);
  return d;
}

void TDQDataBaseRegForm::BtOKClick(TObject*) {
  if (FChecking) return;
  FChecking = true;
  Label2->SetCaption("请稍候，正在检验中......");
  // The check runs inside this handler, so the caption is painted now instead of waiting for the
  // message loop.
  Label2->Update();
  if (ValidateConnectionInput()) {
    BuildConnectionStrings();
    // A failed test leaves the form open with the typed values in place for another try.
    if (TestServerConnection()) Close();
  }
  Label2->SetCaption("");
  FChecking = false;
}

void TDQDataBaseRegForm::BtCancleClick(TObject*) { Close(); }

void TDQDataBaseRegForm::FormKeyPress(TObject*, char& Key) {
  // Enter moves on like Tab: forward, stopping only at controls that are tab stops.
  if (Key == '\r') SelectNext(ActiveControl(), true, true);
}

void TDQDataBaseRegForm::Label3Click(TObject*) { DBNameET->SetReadOnly(false); }

bool TDQDataBaseRegForm::ValidateConnectionInput() {
  struct TCheck {
    TEdit* Edit;
    const char* Message;
  };
  // A missing password sends the user to the password edit, where it goes.
  const TCheck checks[] = {{ServerNameET, MsgNoServer},
                           {DBNameET, MsgNoDBName},
                           {UserNameET, MsgNoUser},
                           {UserPasswordET, MsgNoPassword}};
  // Stops at the first empty edit, so one press of OK gives at most one message, with the focus
  // where the text is missing.
  for (const TCheck& c : checks) {
    if (c.Edit->Text().empty()) {
      Application->MessageBox(c.Message, BoxCaption, MB_OK);
      c.Edit->SetFocus();
      return false;
    }
  }
  return true;
}

void TDQDataBaseRegForm::BuildConnectionStrings() {
  const String server = ServerNameET->Text();
  const String user = UserNameET->Text();
  const String password = UserPasswordET->Text();
  // Same server and login, but the catalog is master, which SQL Server always has: the test does
  // not depend on the target database existing.
  MasterConnectionString = BuildDBInitData(server, "master", user, password).Joined();
  DBInitData = BuildDBInitData(server, Trim(DBNameET->Text()), user, password);
  TargetConnectionString = DBInitData.Joined();
  ConnDBData.ServerName = server;
  ConnDBData.DBName = DBNameET->Text();
  ConnDBData.UserName = user;
  ConnDBData.Password = password;
  // Stays false until the test succeeds, so a failed try followed by Cancel hands back nothing
  // marked valid.
  ConnDBData.Valid = false;
}

// Closes a connection left open by an earlier call before giving it the new string, and turns any
// Exception into false, so callers need no handler.
bool TDQDataBaseRegForm::OpenConnection(const String& ConnectionString) {
  try {
    if (ADOConnection1->Connected()) ADOConnection1->Close();
    ADOConnection1->SetConnectionString(ConnectionString);
    // This platform's connections open database files; it has no client for
    // a database server, so a server connection can only fail here (and must
    // never be taken for a file of that name).
    if (SameText(ADOConnection1->Provider, "SQLOLEDB.1")) return false;
    ADOConnection1->Open();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool TDQDataBaseRegForm::TestServerConnection() {
  if (OpenConnection(MasterConnectionString)) {
    ConnDBData.Valid = true;
    return true;
  }
  Application->MessageBox(MsgNoConnection, BoxCaption, MB_OK);
  // The result is already false, so an Exception from this cleanup is dropped.
  try {
    ADOConnection1->Close();
  } catch (const Exception&) {
  }
  return false;
}
