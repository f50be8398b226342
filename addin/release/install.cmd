@echo off
rem Installs Quorvel Functions for the current user; no administrator rights
rem are needed. Run it from the folder it came in, next to x86 and x64:
rem   install.cmd x86     for 32-bit Excel
rem   install.cmd x64     for 64-bit Excel
rem   install.cmd         explains the choice and asks
setlocal
set "here=%~dp0"
set "arch=%~1"
set "interactive="
if not "%arch%"=="" goto chosen

set "interactive=yes"
echo Quorvel Functions comes in two builds. Use the one that matches Excel:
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

:pick_regsvr32
rem regsvr32 of the DLL's bitness: on 64-bit Windows the 32-bit one is in
rem SysWOW64, and a 32-bit command prompt reaches the 64-bit one as Sysnative.
set "regsvr32=%SystemRoot%\System32\regsvr32.exe"
if /i "%arch%"=="x86" if exist "%SystemRoot%\SysWOW64\regsvr32.exe" set "regsvr32=%SystemRoot%\SysWOW64\regsvr32.exe"
if /i "%arch%"=="x64" if exist "%SystemRoot%\Sysnative\regsvr32.exe" set "regsvr32=%SystemRoot%\Sysnative\regsvr32.exe"
goto :eof
