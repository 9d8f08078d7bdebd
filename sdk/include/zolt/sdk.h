#pragma once
// Everything of the host SDK in one include: result codes, the command syntax
// (zt::Quote, zt::ParseCommand) and the CZt wrappers.

#include "zolt/CommandText.h"
#include "zolt/ZtResult.h"
#include "zolt/sdk/CZtLogMessage.h"
#include "zolt/sdk/CZtReadUserValue.h"
#include "zolt/sdk/CZtUser_AddChannel.h"
#include "zolt/sdk/CZtUser_ChannelRead.h"
#include "zolt/sdk/CZtUser_ChannelWrite.h"
#include "zolt/sdk/CZtUser_CommandService.h"
#include "zolt/sdk/CZtUser_FileService.h"
#include "zolt/sdk/CZtUser_Item.h"
#include "zolt/sdk/CZtUser_ItemGraph.h"
#include "zolt/sdk/CZtUser_Message.h"
#include "zolt/sdk/CZtUser_Scene.h"
#include "zolt/sdk/CZtUser_SceneService.h"
#include "zolt/sdk/CZtUser_SelectionService.h"
#include "zolt/sdk/CZtUser_StdDialogService.h"
#include "zolt/sdk/CZtUser_ThreadService.h"
#include "zolt/sdk/CZtUser_ValueArray.h"
