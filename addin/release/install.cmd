@echo off
rem Installs Quorvel Functions for the current user; no administrator rights
rem are needed. Run it from the folder it came in, next to x86 and x64:
rem   install.cmd         the build that matches the installed Excel, which it
rem                       tells from Office's registry values or from where
rem                       EXCEL.EXE is (it asks when nothing tells)
rem   install.cmd x86     the build for 32-bit Excel
rem   install.cmd x64     the build for 64-bit Excel
setlocal
set "here=%~dp0"
set "arch=%~1"
set "interactive="
if not "%arch%"=="" goto chosen

call :detect
if not defined arch goto ask
echo Excel here is %bits%-bit (%reason%): installing %arch%\Quorvel.dll.
echo To install the other build instead, run install.cmd x86 or install.cmd x64.
goto chosen

:ask
set "interactive=yes"
echo Could not tell whether Excel is 32-bit or 64-bit. Quorvel Functions comes in
echo two builds. Use the one that matches Excel:
echo   x86   for 32-bit Excel
echo   x64   for 64-bit Excel
echo To see which Excel you have: in Excel choose File ^> Account ^> About Excel.
echo The first line of that window ends with "32-bit" or "64-bit".
echo.
set /p "arch=Type x86 or x64 and press Enter: "

:chosen
if /i "%arch%"=="x86" goto known
if /i "%arch%"=="x64" goto known
echo Unknown choice "%arch%": x86 is for 32-bit Excel, x64 for 64-bit Excel.
set "status=2"
goto finish

:known
set "dll=%here%%arch%\Quorvel.dll"
if exist "%dll%" goto register
echo Cannot find %dll%.
set "status=2"
goto finish

:register
call :pick_regsvr32
"%regsvr32%" /s /n /i:user "%dll%"
set "status=%errorlevel%"
if "%status%"=="0" goto installed
echo Installing failed (regsvr32 exit code %status%).
if "%status%"=="3" echo Windows could not load %dll%: a 64-bit DLL does not load on 32-bit Windows.
goto finish

:installed
echo Quorvel Functions (%arch%) is installed for %USERNAME%.
echo Next, in Excel: File ^> Options ^> Add-ins, Manage: Excel Add-ins, Go...,
echo Automation..., choose Quorvel.QuorvelFunctions and click OK.

:finish
if defined interactive pause
exit /b %status%

:detect
rem Sets arch to x86 or x64 after the installed Excel, bits to 32 or 64 and
rem reason to what told; leaves arch empty when nothing does.
set "arch="
set "bits="
set "reason="
if /i not "%PROCESSOR_ARCHITECTURE%"=="x86" goto detect_office
if defined PROCESSOR_ARCHITEW6432 goto detect_office
set "arch=x86"
set "bits=32"
set "reason=Windows is 32-bit"
goto :eof

:detect_office
rem Office 2010 and later write their bitness (x86 or x64) into the Bitness
rem value under Outlook, whether Outlook is installed or not; Click-to-Run
rem installs also into Platform. A 32-bit Office on 64-bit Windows may write
rem into the 32-bit view of the registry only.
for %%v in (16.0 15.0 14.0) do for %%r in (64 32) do if not defined arch call :office_value "HKLM\SOFTWARE\Microsoft\Office\%%v\Outlook" Bitness %%r
if not defined arch call :office_value "HKLM\SOFTWARE\Microsoft\Office\ClickToRun\Configuration" Platform 64
rem Else where EXCEL.EXE is: a 32-bit program lives under Program Files (x86).
for %%r in (64 32) do if not defined arch call :excel_location %%r
if "%arch%"=="x86" set "bits=32"
if "%arch%"=="x64" set "bits=64"
goto :eof

:office_value
rem %1 key, %2 value name, %3 registry view (32 or 64)
for /f "tokens=1,3" %%a in ('reg query "%~1" /v %2 /reg:%3 2^>nul') do (
  if /i "%%a"=="%2" if /i "%%b"=="x86" set "arch=x86"
  if /i "%%a"=="%2" if /i "%%b"=="x64" set "arch=x64"
)
if defined arch set "reason=Office's %2 value is %arch%"
goto :eof

:excel_location
rem %1 registry view (32 or 64). No find /i: Wine's find lacks it, and
rem Windows spells the folder "Program Files (x86)" alike in every language.
set "app_path=HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\excel.exe"
reg query "%app_path%" /ve /reg:%1 2>nul | find "_SZ" >nul
if errorlevel 1 goto :eof
set "arch=x64"
set "reason=EXCEL.EXE is under Program Files"
reg query "%app_path%" /ve /reg:%1 2>nul | find "_SZ" | find "(x86)" >nul
if errorlevel 1 goto :eof
set "arch=x86"
set "reason=EXCEL.EXE is under Program Files (x86)"
goto :eof

:pick_regsvr32
rem regsvr32 of the DLL's bitness: on 64-bit Windows the 32-bit one is in
rem SysWOW64, and a 32-bit command prompt reaches the 64-bit one as Sysnative.
set "regsvr32=%SystemRoot%\System32\regsvr32.exe"
if /i "%arch%"=="x86" if exist "%SystemRoot%\SysWOW64\regsvr32.exe" set "regsvr32=%SystemRoot%\SysWOW64\regsvr32.exe"
if /i "%arch%"=="x64" if exist "%SystemRoot%\Sysnative\regsvr32.exe" set "regsvr32=%SystemRoot%\Sysnative\regsvr32.exe"
goto :eof
