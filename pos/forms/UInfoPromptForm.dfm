inherited InfoPromptForm: TInfoPromptForm
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = '电子提示'
  ClientHeight = 200
  ClientWidth = 300
  FormStyle = fsStayOnTop
  KeyPreview = True
  OnShow = FormShow
  object dbgPrompt: TwwDBGrid
    Left = 0
    Top = 0
    Width = 300
    Height = 200
    Selected.Strings = (
      'MemberName'#9'18'#9'会员名称'#9'F'
      'MemBirthday'#9'12'#9'会员生日'#9'F')
    IniAttributes.Delimiter = ';;'
    TitleColor = 14072485
    FixedCols = 0
    ShowHorzScrollBar = True
    Align = alClient
    DataSource = dsMemberInfoB
    Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect]
    ReadOnly = True
    TabOrder = 0
    TitleAlignment = taCenter
    TitleFont.Charset = GB2312_CHARSET
    TitleFont.Color = clBlack
    TitleFont.Height = -12
    TitleFont.Name = '宋体'
    TitleLines = 1
    TitleButtons = False
    UseTFields = False
    OnMouseDown = dbgPromptMouseDown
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
