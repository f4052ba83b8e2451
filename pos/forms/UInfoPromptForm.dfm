inherited InfoPromptForm: TInfoPromptForm
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = '电子提示'
  ClientHeight = 200
  ClientWidth = 300
  FormStyle = fsStayOnTop
  KeyPreview = True
  OnShow = FormShow
  object dbgPrompt: TDBGrid
    Left = 0
    Top = 0
    Width = 300
    Height = 200
    Align = alClient
    DataSource = dsMemberInfoB
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgRowSelect]
    ReadOnly = True
    TabOrder = 0
    OnMouseDown = dbgPromptMouseDown
    Columns = <
      item
        FieldName = 'MemberName'
        Title.Caption = '会员名称'
        Width = 150
      end
      item
        FieldName = 'MemBirthday'
        Title.Caption = '会员生日'
        Width = 120
      end>
  end
  object asMemberInfoB: TADOQuery
    Left = 24
    Top = 40
  end
  object dsMemberInfoB: TDataSource
    DataSet = asMemberInfoB
    Left = 56
    Top = 40
  end
  object TimerClose: TTimer
    Enabled = False
    Interval = 60000
    OnTimer = TimerCloseTimer
    Left = 88
    Top = 40
  end
end
