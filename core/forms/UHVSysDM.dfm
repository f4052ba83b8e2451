object HVSysDM: THVSysDM
  OldCreateOrder = False
  OnCreate = DataModuleCreate
  Left = 192
  Top = 125
  Height = 150
  Width = 215
end
