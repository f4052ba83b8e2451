// The connection parameters of the database server that the shop's
// database would be created on: server, database name, user and password,
// checked by a test connection before they are handed back.
#pragma once

#include "db/ADODB.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

struct TConnDBData {
  String ServerName;
  String DBName;
  String UserName;
  String Password;
  bool Valid = false;
};

// The six parts of a connection string, joined in this order.
struct TDBInitData {
  String Provider;
  String Password;
  String PersistSecurityInfo;
  String UserID;
  String InitialCatalog;
  String DataSource;
  String Joined() const { return Provider + Password + PersistSecurityInfo + UserID + InitialCatalog + DataSource; }
};
// The parts of the connection string built last.
extern TDBInitData DBInitData;

// The connection string for a server, catalog, user and password.
TDBInitData BuildDBInitData(const String& Server, const String& Catalog, const String& User, const String& Password);

class TDQDataBaseRegForm : public TForm {
  QUILLA_CLASS(TDQDataBaseRegForm, TForm)
 public:
  explicit TDQDataBaseRegForm(TComponent* AOwner) : TForm(AOwner) { InitForm(); }

  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TEdit* ServerNameET = nullptr;
  TEdit* DBNameET = nullptr;
  TEdit* UserNameET = nullptr;
  TEdit* UserPasswordET = nullptr;
  TButton* BtOK = nullptr;
  TButton* BtCancle = nullptr;
  TADOConnection* ADOConnection1 = nullptr;

  void BtOKClick(TObject* Sender);
  void BtCancleClick(TObject* Sender);
  void FormKeyPress(TObject* Sender, char& Key);
  void Label3Click(TObject* Sender);

  bool ValidateConnectionInput();
  void BuildConnectionStrings();
  bool OpenConnection(const String& ConnectionString);
  bool TestServerConnection();

  TConnDBData ConnDBData;
  String MasterConnectionString;
  String TargetConnectionString;

 private:
  // Set while the OK logic runs: its message boxes take the focus from the
  // password edit, whose leaving runs the same logic.
  bool FChecking = false;
};
